#pragma once

#include "content/ContentTheme.h"
#include "persistence/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace VELMOR
{

/** The settings face: a slider for each numeric setting (its value box on
    the left, its name painted beside it), the four toggles, "Border Color"
    and "Reset Baseline". It turns every change of a control into one
    complete new Settings value and reports it; it stores nothing itself.

    The settings it shows reach a control only where the control shows
    something else, so a value never comes back into the control it came
    from. A slider held with the mouse, or whose value box is typed into,
    keeps the user's value until the edit ends, and then shows the settings.
*/
class SettingsFace final
{
public:
    /** Makes the controls and adds them to the content. */
    explicit SettingsFace (juce::Component& content);

    /** Shows the given (normalised) settings in the controls that differ. */
    void show (const Settings& settings);

    /** Whether the settings face is the face shown: only then does a slider
        keep an edit in progress.
    */
    void setActive (bool active) noexcept { showing = active; }

    void setVisible (bool visible);
    void layout (int width);

    /** Colours the controls; a slider being edited keeps its colours until
        the edit ends (new colours would close its value box).
    */
    void applyTheme (const ContentTheme& theme);

    /** Adds the face's controls to the Tab order, in reading order: each
        slider's value box before the slider, then the toggles and buttons.
    */
    void appendFocusOrder (std::vector<juce::Component*>& order);

    /** Paints each slider's name to the left of its value box. */
    void paintSliderNames (juce::Graphics& g, const ContentTheme& theme) const;

    std::function<void (Settings)> onSettingsChanged;
    std::function<void()> onOpenPalette;

private:
    friend struct VELMORContentAccess;

    /** True while a slider is being edited: held with the mouse, or its
        value box typed into.
    */
    bool keepsEdit (juce::Slider& slider);

    /** Every control of the face, in the order they are the content's children. */
    std::vector<juce::Component*> controls();

    /** Writes the settings into the sliders that differ and are not being
        edited; an edited box brings its slider up to date once it closes.
    */
    void showSliderValues();
    void finishSliderEdit();
    void report (const Settings& settings);
    void sendFromControls();
    void sendWithBorderAndLabel (bool borderEnabled, bool labelEnabled);

    juce::Component& content;
    Settings shown;
    HighContrast contrast = HighContrast::none;
    bool showing = false;
    juce::Slider* heldSlider = nullptr;

    juce::Label titleLabel;

    /** One slider per numeric setting, in the order of rangedSettings. */
    std::array<juce::Slider, rangedSettings.size()> sliders;
    juce::ToggleButton borderToggle{ "Border" };
    juce::ToggleButton labelToggle{ "Label" };
    juce::ToggleButton animationToggle{ "Animation" };
    juce::ToggleButton darkThemeToggle{ "Dark theme" };
    juce::TextButton borderColorButton{ "Border Color" };
    juce::TextButton resetBaselineButton{ "Reset Baseline" };
    juce::Label timingLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFace)
};

} // namespace VELMOR
