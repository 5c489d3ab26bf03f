#pragma once

#include "calculator/CalculatorCommand.h"
#include "calculator/CalculatorEngine.h"
#include "calculator/NumericLocale.h"
#include "content/ContentMode.h"
#include "content/DisplayLabel.h"
#include "content/HeaderIconButton.h"
#include "persistence/CalculatorPreferences.h"
#include "persistence/CalculatorPreferencesStore.h"
#include "persistence/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace VELMOR
{

/** The one component that fills the main window. It shows one of five faces
    (calculator, settings, palette, transition, ghost), chosen only through
    setMode(), decides which of its pixels take the mouse, lets the user drag
    the window by its header strip (or the ghost with Shift held) and reports
    every gesture that matters through its actions. It never calls the engine
    or the window itself.

    Every control of the face shown takes the keyboard focus from Tab and
    Shift+Tab, in reading order (header first), and Space presses the one
    that has it; a focus ring shows only while the keyboard moves the focus,
    never after a click. The calculator's keys reach the calculator whatever
    control has the focus: Return stays "=" there.
*/
class VELMORContent final : public juce::Component, private juce::KeyListener, private juce::FocusChangeListener
{
public:
    /** The callbacks through which the content reports gestures; an empty one
        is skipped.
    */
    struct Actions
    {
        std::function<void()> quit;
        std::function<void()> ghostNow;
        std::function<void()> openSettings;
        std::function<void()> openPalette;
        std::function<void()> closePalette;
        std::function<void()> closeSettings;
        std::function<void()> globalGhost;
        /** Opens the ghost as the window manager's activation of the window does. */
        std::function<void()> openGhost;
        std::function<void (bool pinned)> pinChanged;
        std::function<void (Settings)> settingsChanged;
        std::function<void (juce::Point<int> screenPosition)> pointerEntered;
        std::function<void()> pointerLeft;
        std::function<void()> dragStarted;
        std::function<void()> dragEnded;
    };

    VELMORContent();
    ~VELMORContent() override;

    /** Shows a face with the given settings (normalised first), writing the
        settings into the controls without any of them reporting a change.
    */
    void setMode (ContentMode newMode, const Settings& settings);

    /** The ghost label's box in local coordinates: 12 pixels wider and 10
        taller than the text, centred, at least 4 pixels inside every edge.
    */
    juce::Rectangle<int> ghostLabelHitBounds() const;

    /** Whether a local point takes the mouse: anywhere inside the component,
        except in a ghost without a frame, where only the label box does.
    */
    bool isInsideActiveHitArea (juce::Point<int> localPoint) const;

    /** The part of the component that takes the mouse, in local coordinates:
        the whole component, the ghost label's box alone, or nothing (a ghost
        with neither frame nor label).
    */
    juce::RectangleList<int> activeHitRegion() const;

    /** The same rule for the pointer's current position. */
    bool pointerIsInsideActiveHitArea() const;

    /** The part of the component its current face paints, in physical pixels
        of the given scale (local coordinates times the scale): what a screen
        without a compositor must show of the window. A ghost, and a
        transition without its snapshot, are the pixels that the frame ring
        or the label cover at least half of, whatever the colour's alpha (the
        nearly invisible hit fill does not count); every other face is the
        whole component.
    */
    juce::RectangleList<int> paintedRegion (float scale) const;

    /** Runs one keypad or keyboard command on the calculator, then refreshes
        the display, saves the preferences and takes the keyboard focus.
    */
    void dispatchCalculatorCommand (CalculatorCommand command);

    /** Brings the display label up to date with the calculator. */
    void refreshCalculatorDisplay();

    /** Puts the display's text on the clipboard exactly as shown; does nothing
        while the display shows "Error" or on other faces.
    */
    void copyDisplayToClipboard() const;

    /** Takes a number from the clipboard as the current entry, as if it had
        been typed (the digit limit applies); anything that is not one number
        is ignored. Only on the calculator face.
    */
    void pasteFromClipboard();

    /** The controls Tab visits on the face shown, in order: the header, then
        the face's own controls in reading order (a slider's value box before
        the slider). Empty on the ghost and transition faces.
    */
    std::vector<juce::Component*> focusOrder();

    /** The control the focus ring is drawn around: the one of focusOrder()
        that holds the keyboard focus (or whose part does), while the focus
        was last moved by the keyboard; nullptr otherwise.
    */
    juce::Component* focusRingTarget();

    /** The accessible name of the face shown: "Calculator", "Settings",
        "Colour palette" or "Ghost" (also while it shrinks or grows).
    */
    static juce::String faceTitle (ContentMode mode);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    Actions actions;
    ContentMode mode = ContentMode::application;
    Settings currentSettings;
    juce::String ghostLabelText{ "Calculator" };
    juce::Image transitionImage;
    float transitionImageAlpha = 0.0f;
    float transitionFrameAlpha = 1.0f;

private:
    friend struct VELMORContentAccess;

    void applyThemeColours();

    /** Keys typed on a focused control: Tab moves the focus, Space presses a
        button, the rest goes to the content's own keys first.
    */
    bool keyPressed (const juce::KeyPress& key, juce::Component* control) override;
    void globalFocusChanged (juce::Component* focused) override;

    /** Moves the keyboard focus to the next (or previous) control of the
        face shown; false when the face has none.
    */
    bool moveKeyboardFocus (bool forward);

    /** The keys that work on every face with a header: pin, settings,
        ghost and quit. True when the key was one of them.
    */
    bool headerShortcut (const juce::KeyPress& key, juce::juce_wchar letter);
    void toggleSettings();

    /** True while a slider of the settings face is being edited: held with
        the mouse, or its value box typed into.
    */
    bool keepsEdit (juce::Slider& slider);

    /** Writes the current settings into the sliders that are not being edited. */
    void syncSliders();

    /** Brings a slider whose edit has ended up to date with the current settings. */
    void finishSliderEdit();
    void paintGhostFrame (juce::Graphics& g, juce::Colour colour) const;
    void paintGhostLabel (juce::Graphics& g, juce::Colour colour) const;
    void applyCalculatorCommand (CalculatorCommand command);
    void finishCalculatorInput();
    void showDisplayMenu();
    void startWindowDrag (const juce::MouseEvent& e);
    void persistPreferences();
    void restorePreviousDisplay();
    void sendSettingsFromControls();
    void sendSettingsWithBorderAndLabel (bool borderEnabled, bool labelEnabled);
    juce::Component* windowToDrag();

    /** Whether the user's locale writes decimals with a comma: the main
        keyboard's comma then enters the decimal point.
    */
    const bool decimalComma = NumericLocale::writesDecimalComma();
    bool syncingControls = false;

    /** The focus was last moved by Tab; a press of a mouse button ends it. */
    bool keyboardNavigating = false;

    juce::Slider* heldSlider = nullptr;
    juce::ComponentDragger dragger;
    bool dragging = false;

    juce::Label titleLabel;
    HeaderIconButton closeButton{ "Close", 3 };
    HeaderIconButton pinButton{ "Pin", 0 };
    HeaderIconButton settingsButton{ "Settings", 2 };

    CalculatorEngine calculator;
    CalculatorPreferencesStore preferencesStore;
    CalculatorPreferences preferences;
    DisplayLabel displayLabel;
    juce::Label hintLabel;
    std::array<juce::TextButton, 20> keypadButtons;
    juce::ToggleButton previousDisplayToggle{ "Previous Display" };

    juce::Label settingsTitleLabel;
    juce::Slider ghostScaleSlider{ "Ghost Scale" };
    juce::Slider borderWidthSlider{ "Border Width" };
    juce::Slider labelFontSizeSlider{ "Label Font Size" };
    juce::ToggleButton borderToggle{ "Border" };
    juce::ToggleButton labelToggle{ "Label" };
    juce::ToggleButton animationToggle{ "Animation" };
    juce::ToggleButton darkThemeToggle{ "Dark theme" };
    juce::TextButton borderColorButton{ "Border Color" };
    juce::TextButton resetBaselineButton{ "Reset Baseline" };
    juce::Label timingLabel;

    juce::Label paletteTitleLabel;
    juce::TextButton backButton{ "Back" };
    std::array<juce::TextButton, 12> paletteButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VELMORContent)
};

} // namespace VELMOR
