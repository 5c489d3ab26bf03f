/*
 * Shows a Settings value on the controls and reports each change as a complete new Settings value.
 * `shown` holds what show was last given; the handlers read it but do not change it, so a change
 * takes hold here once it comes back through show. A slider that is being dragged or typed into is
 * passed over by both showSliderValues and applyTheme, and finishSliderEdit catches it up when the
 * edit ends.
 */
#include "SettingsFace.h"

#include "content/TextMetrics.h"

namespace VELMOR
{
namespace
{

/** The sliders' names, in the order of rangedSettings. */
const std::array<const char*, rangedSettings.size()> sliderNames{ "Ghost Scale", "Border Width", "Label Font Size" };

/** The label of a slider's editable value box (the slider makes it anew
    when its look changes); nullptr when it has none.
*/
juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

void showToggle (juce::Button& toggle, bool on)
{
    // No notification is sent, or showing settings would run onClick and report them back as a
    // change by the user.
    if (toggle.getToggleState() != on)
        toggle.setToggleState (on, juce::dontSendNotification);
}

} // namespace

SettingsFace::SettingsFace (juce::Component& owner)
    : content (owner)
{
    for (size_t i = 0; i < sliders.size(); ++i)
        sliders[i].setName (sliderNames[i]);

    for (auto* toggle : { &borderToggle, &labelToggle, &animationToggle, &darkThemeToggle })
        toggle->setClickingTogglesState (true);

    for (auto* control : controls())
        content.addAndMakeVisible (control);

    titleLabel.setText ("VELMOR Settings", juce::dontSendNotification);
    ContentTheme::styleLabel (titleLabel, 24.0f, juce::Justification::centredLeft);
    timingLabel.setText ("Production timing (fixed)   Hover 0.13s   Ghost 0.26s   Leave 0.20s",
                         juce::dontSendNotification);
    ContentTheme::styleLabel (timingLabel, 12.5f, juce::Justification::centredLeft);

    // One index ties a slider to its name, range and settings field, so sliderNames and
    // rangedSettings must keep the same order.
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        auto& slider = sliders[i];
        const auto& range = rangedSettings[i].range;
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 58, 22);
        slider.setRange (range.low, range.high, range.step);
        slider.onValueChange = [this] { sendFromControls(); };
        slider.onDragStart = [this, &slider] { heldSlider = &slider; };
        // The held slider is cleared first; otherwise keepsEdit would still pass it over and
        // finishSliderEdit would leave it out of date.
        slider.onDragEnd = [this]
        {
            heldSlider = nullptr;
            finishSliderEdit();
        };
    }

    animationToggle.onClick = [this] { sendFromControls(); };
    darkThemeToggle.onClick = [this] { sendFromControls(); };

    // Switching the frame off forces the label on, and the other way round,
    // so a ghost never loses both.
    borderToggle.onClick = [this]
    {
        // The toggle has already flipped, while `shown` still has the state before the click. With
        // the label off, switching the frame off reports frame off and label on; the label's
        // toggle itself moves when show is called.
        const bool border = borderToggle.getToggleState();
        sendWithBorderAndLabel (border, border ? shown.labelEnabled : true);
    };
    labelToggle.onClick = [this]
    {
        const bool label = labelToggle.getToggleState();
        sendWithBorderAndLabel (label ? shown.borderEnabled : true, label);
    };

    resetBaselineButton.onClick = [this]
    {
        // A default Settings is the baseline, so the frame colour is reset as well; just the
        // pinned state is carried over.
        Settings baseline;
        baseline.pinned = shown.pinned;
        report (baseline);
    };

    borderColorButton.onClick = [this]
    {
        if (onOpenPalette)
            onOpenPalette();
    };
}

void SettingsFace::show (const Settings& settings)
{
    // Stored first, because showSliderValues takes its values from here.
    shown = settings;
    showSliderValues();
    showToggle (borderToggle, shown.borderEnabled);
    showToggle (labelToggle, shown.labelEnabled);
    showToggle (animationToggle, shown.animationEnabled);
    showToggle (darkThemeToggle, shown.darkTheme);
}

std::vector<juce::Component*> SettingsFace::controls()
{
    std::vector<juce::Component*> all{ &titleLabel };
    for (auto& slider : sliders)
        all.push_back (&slider);
    for (auto* control :
         std::initializer_list<juce::Component*>{ &borderToggle, &labelToggle, &animationToggle, &darkThemeToggle,
                                                  &borderColorButton, &resetBaselineButton, &timingLabel })
        all.push_back (control);
    return all;
}

void SettingsFace::setVisible (bool visible)
{
    for (auto* control : controls())
        control->setVisible (visible);
}

void SettingsFace::layout (int width)
{
    titleLabel.setBounds (36, 60, width - 72, 42);

    // The sliders grow to at most 300 wide and keep their right edge 52 from the content's: a
    // width of 500 gives x 248 and 200 wide, a width of 800 gives x 448 and 300 wide. Their rows
    // start at 130, 194 and 258.
    const int sliderSpan = juce::jmin (width, 600);
    for (size_t i = 0; i < sliders.size(); ++i)
        sliders[i].setBounds (width - sliderSpan + 248, 130 + 64 * (int) i, sliderSpan - 300, 34);

    borderToggle.setBounds (110, 334, 92, 28);
    labelToggle.setBounds (220, 334, 82, 28);
    animationToggle.setBounds (320, 334, 110, 28);
    darkThemeToggle.setBounds (445, 334, 120, 28);
    borderColorButton.setBounds (110, 390, 130, 32);
    resetBaselineButton.setBounds (260, 390, 140, 32);
    timingLabel.setBounds (110, 456, width - 160, 26);
}

void SettingsFace::applyTheme (const ContentTheme& theme)
{
    // Kept so that finishSliderEdit can build the theme again without being handed one.
    contrast = theme.highContrast();

    for (auto* label : { &titleLabel, &timingLabel })
        label->setColour (juce::Label::textColourId, theme.text());

    for (auto& slider : sliders)
    {
        // New colours make the slider build its value box anew, which would throw away the text
        // being typed or disturb the drag.
        if (keepsEdit (slider))
            continue;

        slider.setColour (juce::Slider::textBoxTextColourId, theme.text());
        slider.setColour (juce::Slider::textBoxBackgroundColourId, theme.textBoxBackground());
        slider.setColour (juce::Slider::textBoxOutlineColourId, theme.outline());
        slider.setColour (juce::Slider::thumbColourId, theme.toggledFill());
        slider.setColour (juce::Slider::trackColourId, theme.sliderTrack());
        slider.setColour (juce::Slider::backgroundColourId, theme.sliderBackground());
    }

    for (auto* toggle : { &borderToggle, &labelToggle, &animationToggle, &darkThemeToggle })
        theme.colourToggle (*toggle);

    for (auto* button : { &borderColorButton, &resetBaselineButton })
        theme.colourButton (*button);
}

void SettingsFace::appendFocusOrder (std::vector<juce::Component*>& order)
{
    for (auto& slider : sliders)
    {
        // The slider makes its value box anew whenever its look changes.
        if (auto* box = valueBoxOf (slider); box != nullptr && box->isEditable())
        {
            // Set on each call, because a box made anew does not carry the setting over. The
            // pointer put into the order is good until the slider next replaces its box, so the
            // order has to be built again after a change of look.
            box->setWantsKeyboardFocus (true);
            order.push_back (box);
        }

        order.push_back (&slider);
    }

    for (auto* control :
         std::initializer_list<juce::Component*>{ &borderToggle, &labelToggle, &animationToggle, &darkThemeToggle,
                                                  &borderColorButton, &resetBaselineButton })
        order.push_back (control);
}

void SettingsFace::paintSliderNames (juce::Graphics& g, const ContentTheme& theme) const
{
    for (const auto& slider : sliders)
    {
        g.setColour (theme.text());
        g.setFont (TextMetrics::font (13.0f, juce::Font::plain));
        // The names are painted on the content, not by the sliders. Each is right-aligned in a box
        // 150 wide that ends 10 pixels before its slider, and is cut with an ellipsis if it does
        // not fit.
        g.drawText (slider.getName(),
                    juce::Rectangle<float> ((float) slider.getX() - 160.0f, (float) slider.getY(), 150.0f,
                                            (float) slider.getHeight()),
                    juce::Justification::centredRight, true);
    }
}

// True while the slider is held by the mouse or its value box has an open editor. While `showing`
// is false no edit is kept, so values and colours go straight in.
bool SettingsFace::keepsEdit (juce::Slider& slider)
{
    if (! showing)
        return false;

    if (heldSlider == &slider)
        return true;

    const auto* box = valueBoxOf (slider);
    return box != nullptr && box->isBeingEdited();
}

void SettingsFace::showSliderValues()
{
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        auto& slider = sliders[i];
        const auto value = shown.*rangedSettings[i].field;

        // What the user is typing or dragging is sent when the edit ends;
        // until then another copy's change does not overwrite it.
        if (! keepsEdit (slider))
        {
            if (slider.getValue() != value)
                slider.setValue (value, juce::dontSendNotification);

            continue;
        }

        // A drag needs no hook, as onDragEnd finishes it. A typed edit has to be caught as its
        // editor closes; a further call during the same edit just replaces the hook with an equal
        // one.
        if (auto* box = valueBoxOf (slider); box != nullptr && box->isBeingEdited())
        {
            // The box's editor is being closed when this runs: the value it
            // sends (if any) comes first.
            box->onEditorHide = [safe = juce::Component::SafePointer<juce::Component> (&content), this]
            {
                // Finishing at once could rebuild the value box from within the box's own
                // callback, so the work waits for the next message.
                juce::MessageManager::callAsync (
                    [safe, this]
                    {
                        // The content may be gone by the time the message arrives; the pointer is
                        // then null and `this` is not touched.
                        if (safe != nullptr)
                            finishSliderEdit();
                    });
            };
        }
    }
}

void SettingsFace::finishSliderEdit()
{
    // Both steps ask keepsEdit again, so a slider whose edit is still open stays as it is. The
    // repaint of the content covers the slider names, which are painted there.
    showSliderValues();
    applyTheme (ContentTheme (shown, contrast));
    content.repaint();
}

void SettingsFace::report (const Settings& settings)
{
    if (onSettingsChanged)
        onSettingsChanged (settings);
}

// Reads all the controls, not just the one that changed, so a slider in mid-drag is sent with its
// value of the moment.
void SettingsFace::sendFromControls()
{
    if (! onSettingsChanged)
        return;

    Settings settings;
    for (size_t i = 0; i < sliders.size(); ++i)
        settings.*rangedSettings[i].field = rangedSettings[i].range.clamp (sliders[i].getValue());

    settings.labelEnabled = labelToggle.getToggleState();
    // With both toggles off the frame is sent as on, which keeps a ghost from losing both.
    settings.borderEnabled = borderToggle.getToggleState() || ! settings.labelEnabled;
    settings.animationEnabled = animationToggle.getToggleState();
    settings.darkTheme = darkThemeToggle.getToggleState();
    // These two have no control that holds their value here; without the copy a slider move would
    // reset them to their defaults.
    settings.pinned = shown.pinned;
    settings.baseColour = shown.baseColour;
    report (settings);
}

void SettingsFace::sendWithBorderAndLabel (bool borderEnabled, bool labelEnabled)
{
    // Starts from the settings last shown rather than from the controls, so a slider value still
    // being edited is not sent along.
    auto settings = shown;
    settings.borderEnabled = borderEnabled;
    settings.labelEnabled = labelEnabled;
    report (normalised (settings));
}

} // namespace VELMOR
