#pragma once

#include "calculator/CalculatorCommand.h"
#include "calculator/CalculatorEngine.h"
#include "calculator/NumericLocale.h"
#include "content/CalculatorFace.h"
#include "content/ContentFocus.h"
#include "content/ContentMode.h"
#include "content/GhostFace.h"
#include "content/GhostLook.h"
#include "content/HeaderBar.h"
#include "content/HighContrast.h"
#include "content/PaletteFace.h"
#include "content/SettingsFace.h"
#include "persistence/CalculatorPreferences.h"
#include "persistence/CalculatorPreferencesStore.h"
#include "persistence/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    Each face, the header and the theme are classes of their own; the content
    switches between the faces and routes the keys and the mouse to them. It
    also holds the calculator: the keypad's keys and what each one does.

    Every control of the face shown takes the keyboard focus from Tab and
    Shift+Tab, in reading order (header first), and Space presses the one
    that has it; a focus ring shows only while the keyboard moves the focus,
    never after a click. The calculator's keys reach the calculator whatever
    control has the focus: Return stays "=" there.
*/
class VELMORContent final : public juce::Component, private juce::KeyListener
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

    /** Replaces every callback at once. */
    void setActions (Actions newActions) { actions = std::move (newActions); }

    const Actions& getActions() const noexcept { return actions; }

    /** Shows a face with the given settings (normalised first). The controls
        that show something else than the settings are brought up to date,
        none of them reporting a change; the colours change only with the
        theme.
    */
    void setMode (ContentMode newMode, const Settings& settings);

    /** New settings (normalised first) for the face shown, applied as
        setMode() applies them.
    */
    void setSettings (const Settings& settings);

    /** What the transition and ghost faces show besides the settings; the
        content repaints only when it changed.
    */
    void setGhostLook (const GhostLook& look);

    ContentMode getMode() const noexcept { return mode; }

    /** The normalised settings last given. */
    const Settings& getSettings() const noexcept { return currentSettings; }

    const GhostLook& getGhostLook() const noexcept { return ghostFace.look(); }

    /** Follows the desktop's high-contrast look (none: the user's own theme);
        the settings stay as they are.
    */
    void setHighContrast (HighContrast contrast);

    HighContrast getHighContrast() const noexcept { return highContrast; }

    /** The colours shown: the settings' theme, or the desktop's high contrast. */
    ContentTheme currentTheme() const;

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
    juce::Component* focusRingTarget() const { return focus.ringTarget(); }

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

private:
    friend struct VELMORContentAccess;

    bool showsHeader() const noexcept;
    void showSettings (const Settings& normalisedSettings);
    void showFace (bool faceChanged);
    void applyTheme();

    /** Keys typed on a focused control: Tab moves the focus, Space presses a
        button, the rest goes to the content's own keys first.
    */
    bool keyPressed (const juce::KeyPress& key, juce::Component* control) override;

    void toggleSettings();
    void applyCalculatorCommand (CalculatorCommand command);
    void finishCalculatorInput();
    void showDisplayMenu();
    void startWindowDrag (const juce::MouseEvent& e);
    void persistPreferences();
    void restorePreviousDisplay();
    juce::Component* windowToDrag();

    Actions actions;
    ContentMode mode = ContentMode::application;
    Settings currentSettings;
    HighContrast highContrast = HighContrast::none;

    /** Whether the user's locale writes decimals with a comma: the main
        keyboard's comma then enters the decimal point.
    */
    const bool decimalComma = NumericLocale::writesDecimalComma();

    juce::ComponentDragger dragger;
    bool dragging = false;

    HeaderBar header{ *this };
    CalculatorEngine calculator;
    CalculatorPreferencesStore preferencesStore;
    CalculatorPreferences preferences;
    CalculatorFace calculatorFace{ *this };
    SettingsFace settingsFace{ *this };
    PaletteFace paletteFace{ *this };
    GhostFace ghostFace{ *this };
    ContentFocus focus{ *this, [this] { return focusOrder(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VELMORContent)
};

} // namespace VELMOR
