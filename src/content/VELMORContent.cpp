#include "VELMORContent.h"

#include "calculator/NumericLocale.h"
#include "calculator/PastedNumber.h"
#include "content/TextMetrics.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace VELMOR
{
namespace
{

// clang-format off
const std::array<juce::String, 20> calculatorButtonLabels {
    "AC", juce::String::fromUTF8 ("\xc2\xb1"), "%", juce::String::fromUTF8 ("\xc3\xb7"),
    "7",  "8",                                 "9", juce::String::fromUTF8 ("\xc3\x97"),
    "4",  "5",                                 "6", juce::String::fromUTF8 ("\xe2\x88\x92"),
    "1",  "2",                                 "3", "+",
    "0",  ".", juce::String::fromUTF8 ("\xe2\x8c\xab"), "="
};

using Kind = CalculatorCommand::Kind;

const std::array<CalculatorCommand, 20> calculatorCommands {
    CalculatorCommand { Kind::clear, 0 }, { Kind::negate, 0 },       { Kind::percent, 0 },   { Kind::divide, 0 },
    CalculatorCommand { Kind::digit, 7 }, { Kind::digit, 8 },        { Kind::digit, 9 },     { Kind::multiply, 0 },
    CalculatorCommand { Kind::digit, 4 }, { Kind::digit, 5 },        { Kind::digit, 6 },     { Kind::subtract, 0 },
    CalculatorCommand { Kind::digit, 1 }, { Kind::digit, 2 },        { Kind::digit, 3 },     { Kind::add, 0 },
    CalculatorCommand { Kind::digit, 0 }, { Kind::decimalPoint, 0 }, { Kind::backspace, 0 }, { Kind::equals, 0 }
};

/** What a screen reader says for each keypad key, and the key that types
    it (a GTK accelerator name), in keypad order.
*/
const std::array<std::pair<const char*, const char*>, 20> calculatorKeyNames {{
    { "clear", "Escape" }, { "change sign", "F9" }, { "percent", "percent" },  { "divide", "slash" },
    { "7", "7" },          { "8", "8" },            { "9", "9" },              { "times", "asterisk" },
    { "4", "4" },          { "5", "5" },            { "6", "6" },              { "minus", "minus" },
    { "1", "1" },          { "2", "2" },            { "3", "3" },              { "plus", "plus" },
    { "0", "0" },          { "decimal point", "period" }, { "backspace", "BackSpace" }, { "equals", "Return" }
}};

/** The twelve border colours of the palette face, in swatch order. */
const std::array<juce::Colour, 12> palette {
    juce::Colour (0xE6FFFFFFu), juce::Colour (0xE6808080u), juce::Colour (0xE6141414u), juce::Colour (0xE6FF4FA3u),
    juce::Colour (0xE6FF4040u), juce::Colour (0xE6FF8C29u), juce::Colour (0xE6A8D93Fu), juce::Colour (0xE63ECF66u),
    juce::Colour (0xE6FFD12Eu), juce::Colour (0xE659C7FFu), juce::Colour (0xE62E78FFu), juce::Colour (0xE6975BDCu)
};

/** The palette's colours in words, in swatch order. */
const std::array<const char*, 12> paletteNames {
    "white", "grey", "black", "pink", "red", "orange", "lime", "green", "yellow", "sky blue", "blue", "purple"
};
// clang-format on

/** The property a control's keyboard shortcut is published under, as a GTK
    accelerator ("<Control>p"), for the accessibility tree.
*/
const juce::Identifier keyboardShortcutProperty{ "keyboardShortcut" };

/** Colours of one theme, derived from the dark-theme flag and the base colour. */
struct Theme
{
    explicit Theme (const Settings& settings)
        : dark (settings.darkTheme)
        , base (settings.baseColour)
    {
    }

    juce::Colour text() const { return dark ? juce::Colours::white : juce::Colours::black; }
    juce::Colour panelFill() const { return juce::Colour (dark ? 0xFF292929u : 0xFFE7E8EAu); }
    juce::Colour headerSeparator() const { return juce::Colour (dark ? 0xFF494949u : 0xFFD5D8DCu); }
    juce::Colour displayFill() const { return juce::Colour (dark ? 0xFF0D0F14u : 0xFFFFFFFFu); }
    juce::Colour outline() const { return juce::Colour (dark ? 0xFF69717Du : 0xFF777F89u); }
    juce::Colour textBoxBackground() const { return juce::Colour (dark ? 0xFF20252Du : 0xFFFFFFFFu); }
    juce::Colour sliderBackground() const { return juce::Colour (dark ? 0x4C69717Du : 0x4C777F89u); }
    juce::Colour functionKeyFill() const { return juce::Colour (dark ? 0xFF555C68u : 0xFFC7CCD4u); }

    juce::Colour opaqueBase() const { return base.withAlpha ((juce::uint8) 0xFF); }
    juce::Colour panelOutline() const { return base.withAlpha ((juce::uint8) 0xA6); }
    juce::Colour displayOutline() const { return base.withAlpha ((juce::uint8) 0x47); }
    juce::Colour sliderTrack() const { return base.withAlpha ((juce::uint8) 0xA6); }
    juce::Colour ghostHitFill() const { return base.withAlpha ((juce::uint8) 0x02); }

    /** The focus ring: the base colour, or the text colour where the base
        colour would hardly show on the panel (white on the light theme).
    */
    juce::Colour focusRing() const
    {
        const auto brightnessGap =
            std::abs (opaqueBase().getPerceivedBrightness() - panelFill().getPerceivedBrightness());
        return brightnessGap < 0.25f ? text() : opaqueBase();
    }

    juce::Colour ghostFrame (float frameAlpha) const
    {
        const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) base.getAlpha() * frameAlpha));
        return base.withAlpha ((juce::uint8) alpha);
    }

    bool dark;
    juce::Colour base;
};

const juce::Colour operatorKeyFill{ 0xFFFF9F2Fu };
const juce::Colour closeButtonOnColour{ 0xFFE14A55u };

void styleLabel (juce::Label& label, float fontSize, juce::Justification justification)
{
    const auto font = TextMetrics::font (fontSize, juce::Font::plain);

    if (label.getFont() != font)
    {
        label.setFont (font);
        label.repaint();
    }

    if (label.getJustificationType() != justification)
    {
        label.setJustificationType (justification);
        label.repaint();
    }

    label.setInterceptsMouseClicks (false, false);
}

/** Positive zero for any zero, so a result never shows as "-0". */
double withoutNegativeZero (double value)
{
    return value == 0.0 ? 0.0 : value;
}

bool isOperatorKey (size_t index)
{
    return index % 4 == 3;
}

bool isFunctionKey (size_t index)
{
    return index == 0 || index == 1 || index == 2 || index == 18;
}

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

/** Walks focusOrder() round and round; from the content itself (or a
    part of none of its controls) Tab goes to the first control and
    Shift+Tab to the last.
*/
struct FaceTraverser final : public juce::ComponentTraverser
{
    explicit FaceTraverser (VELMORContent& c)
        : content (c)
    {
    }

    juce::Component* getDefaultComponent (juce::Component*) override { return step (nullptr, true); }
    juce::Component* getNextComponent (juce::Component* current) override { return step (current, true); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, false); }

    std::vector<juce::Component*> getAllComponents (juce::Component*) override { return content.focusOrder(); }

    juce::Component* step (juce::Component* current, bool forward)
    {
        const auto order = content.focusOrder();

        if (order.empty())
            return nullptr;

        const auto at =
            std::find_if (order.begin(), order.end(),
                          [current] (juce::Component* control)
                          { return current != nullptr && (control == current || control->isParentOf (current)); });

        if (at == order.end())
            return forward ? order.front() : order.back();

        const auto index = (size_t) std::distance (order.begin(), at);
        return order[forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size()];
    }

    VELMORContent& content;
};

} // namespace

//==============================================================================
VELMORContent::VELMORContent()
    : preferences (preferencesStore.begin())
{
    pinButton.setClickingTogglesState (true);
    for (auto* toggle : { &borderToggle, &labelToggle, &animationToggle, &darkThemeToggle })
        toggle->setClickingTogglesState (true);

    setOpaque (false);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    for (auto* child : std::initializer_list<juce::Component*>{ &titleLabel, &closeButton, &pinButton, &settingsButton,
                                                                &displayLabel, &hintLabel })
        addAndMakeVisible (child);
    for (auto& key : keypadButtons)
        addAndMakeVisible (key);
    for (auto* child : std::initializer_list<juce::Component*>{
             &previousDisplayToggle, &settingsTitleLabel, &ghostScaleSlider, &borderWidthSlider, &labelFontSizeSlider,
             &borderToggle, &labelToggle, &animationToggle, &darkThemeToggle, &borderColorButton, &resetBaselineButton,
             &timingLabel, &paletteTitleLabel, &backButton })
        addAndMakeVisible (child);
    for (auto& swatch : paletteButtons)
        addAndMakeVisible (swatch);

    titleLabel.setText ("VELMOR Calculator", juce::dontSendNotification);
    styleLabel (titleLabel, 15.0f, juce::Justification::centredLeft);

    // Calculator face.
    displayLabel.setText ("0", juce::dontSendNotification);
    displayLabel.setJustificationType (juce::Justification::centredRight);
    displayLabel.setMinimumHorizontalScale (0.55f);
    displayLabel.setInterceptsMouseClicks (false, false);

    hintLabel.setText (juce::String::fromUTF8 ("Global Ghost   \xe2\x8c\x98\xe2\x87\xa7G / Ctrl+Shift+G"),
                       juce::dontSendNotification);
    styleLabel (hintLabel, 12.5f, juce::Justification::centred);

    previousDisplayToggle.setToggleState (preferences.previousDisplay, juce::dontSendNotification);
    previousDisplayToggle.onClick = [this]
    {
        preferences.previousDisplay = previousDisplayToggle.getToggleState();
        persistPreferences();
    };

    if (preferences.previousDisplay)
        restorePreviousDisplay();

    for (size_t i = 0; i < keypadButtons.size(); ++i)
    {
        keypadButtons[i].setButtonText (calculatorButtonLabels[i]);
        keypadButtons[i].setTooltip (calculatorButtonLabels[i]);
        keypadButtons[i].setTitle (calculatorKeyNames[i].first);
        keypadButtons[i].getProperties().set (keyboardShortcutProperty, calculatorKeyNames[i].second);
        keypadButtons[i].onClick = [this, i] { dispatchCalculatorCommand (calculatorCommands[i]); };
    }

    // Settings and palette faces.
    settingsTitleLabel.setText ("VELMOR Settings", juce::dontSendNotification);
    styleLabel (settingsTitleLabel, 24.0f, juce::Justification::centredLeft);
    paletteTitleLabel.setText ("Border Color - 12 colors", juce::dontSendNotification);
    styleLabel (paletteTitleLabel, 24.0f, juce::Justification::centredLeft);
    timingLabel.setText ("Production timing (fixed)   Hover 0.13s   Ghost 0.26s   Leave 0.20s",
                         juce::dontSendNotification);
    styleLabel (timingLabel, 12.5f, juce::Justification::centredLeft);

    const auto configureSlider = [this] (juce::Slider& slider, double low, double high, double interval)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 58, 22);
        slider.setRange (low, high, interval);
        slider.onValueChange = [this] { sendSettingsFromControls(); };
        slider.onDragStart = [this, &slider] { heldSlider = &slider; };
        slider.onDragEnd = [this]
        {
            heldSlider = nullptr;
            finishSliderEdit();
        };
    };
    configureSlider (ghostScaleSlider, 0.1, 0.8, 0.01);
    configureSlider (borderWidthSlider, 1.0, 5.0, 0.1);
    configureSlider (labelFontSizeSlider, 8.0, 28.0, 1.0);

    animationToggle.onClick = [this] { sendSettingsFromControls(); };
    darkThemeToggle.onClick = [this] { sendSettingsFromControls(); };

    // Switching the frame off forces the label on, and the other way round,
    // so a ghost never loses both.
    borderToggle.onClick = [this]
    {
        const bool border = borderToggle.getToggleState();
        sendSettingsWithBorderAndLabel (border, border ? currentSettings.labelEnabled : true);
    };
    labelToggle.onClick = [this]
    {
        const bool label = labelToggle.getToggleState();
        sendSettingsWithBorderAndLabel (label ? currentSettings.borderEnabled : true, label);
    };

    resetBaselineButton.onClick = [this]
    {
        if (syncingControls || ! actions.settingsChanged)
            return;

        Settings baseline;
        baseline.pinned = currentSettings.pinned;
        actions.settingsChanged (baseline);
    };

    borderColorButton.onClick = [this]
    {
        if (actions.openPalette)
            actions.openPalette();
    };
    backButton.onClick = [this]
    {
        if (actions.closePalette)
            actions.closePalette();
    };

    for (size_t j = 0; j < paletteButtons.size(); ++j)
    {
        paletteButtons[j].setButtonText (juce::String ((int) j + 1));
        paletteButtons[j].setColour (juce::TextButton::buttonColourId, palette[j]);
        paletteButtons[j].setTitle (paletteNames[j]);
        paletteButtons[j].onClick = [this, j]
        {
            if (! actions.settingsChanged)
                return;

            auto settings = currentSettings;
            settings.baseColour = palette[j];
            actions.settingsChanged (settings);
        };
    }

    // Header.
    closeButton.onClick = [this]
    {
        if (actions.quit)
            actions.quit();
    };
    settingsButton.onClick = [this] { toggleSettings(); };
    pinButton.onClick = [this]
    {
        if (! syncingControls && actions.pinChanged)
            actions.pinChanged (pinButton.getToggleState());
    };

    pinButton.setTitle ("Pin");
    settingsButton.setTitle ("Settings");
    closeButton.setTitle ("Close");
    pinButton.getProperties().set (keyboardShortcutProperty, "<Control>p");
    settingsButton.getProperties().set (keyboardShortcutProperty, "<Control>comma");
    closeButton.getProperties().set (keyboardShortcutProperty, "<Control>q");
    backButton.getProperties().set (keyboardShortcutProperty, "Escape");

    // Buttons, toggles and sliders take the keyboard focus from Tab. A click
    // leaves it with the content (a button takes none from the mouse), so a
    // later Return or Space does not press the clicked button again.
    for (auto* child : getChildren())
    {
        const bool isButton = dynamic_cast<juce::Button*> (child) != nullptr;

        if (isButton || dynamic_cast<juce::Slider*> (child) != nullptr)
        {
            child->setWantsKeyboardFocus (true);
            child->setMouseClickGrabsKeyboardFocus (! isButton);
            child->addKeyListener (this);
        }
    }

    juce::Desktop::getInstance().addFocusChangeListener (this);

    for (auto* child : getChildren())
        child->addMouseListener (this, true);

    refreshCalculatorDisplay();
    setMode (ContentMode::application, Settings{});
}

VELMORContent::~VELMORContent()
{
    persistPreferences();
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    for (auto* child : getChildren())
    {
        child->removeMouseListener (this);
        child->removeKeyListener (this);
    }
}

//==============================================================================
void VELMORContent::setMode (ContentMode newMode, const Settings& settings)
{
    const bool faceChanged = std::exchange (mode, newMode) != newMode;
    currentSettings = normalised (settings);

    {
        const juce::ScopedValueSetter<bool> syncing (syncingControls, true);
        syncSliders();
        borderToggle.setToggleState (currentSettings.borderEnabled, juce::dontSendNotification);
        labelToggle.setToggleState (currentSettings.labelEnabled, juce::dontSendNotification);
        animationToggle.setToggleState (currentSettings.animationEnabled, juce::dontSendNotification);
        darkThemeToggle.setToggleState (currentSettings.darkTheme, juce::dontSendNotification);
        pinButton.setToggleState (currentSettings.pinned, juce::dontSendNotification);
    }

    applyThemeColours();

    const bool showsHeader =
        mode == ContentMode::application || mode == ContentMode::settings || mode == ContentMode::palette;
    for (auto* child :
         std::initializer_list<juce::Component*>{ &titleLabel, &closeButton, &pinButton, &settingsButton })
        child->setVisible (showsHeader);

    settingsButton.setToggleState (mode == ContentMode::settings || mode == ContentMode::palette,
                                   juce::dontSendNotification);

    const auto title = mode == ContentMode::application ? "VELMOR Calculator"
                       : mode == ContentMode::settings  ? "VELMOR Settings 0.2.0"
                                                        : "Border Color";
    titleLabel.setText (title, juce::dontSendNotification);

    const bool calculatorFace = mode == ContentMode::application;
    for (auto* child : std::initializer_list<juce::Component*>{ &displayLabel, &hintLabel, &previousDisplayToggle })
        child->setVisible (calculatorFace);
    for (auto& key : keypadButtons)
        key.setVisible (calculatorFace);

    const bool settingsFace = mode == ContentMode::settings;
    for (auto* child : std::initializer_list<juce::Component*>{
             &settingsTitleLabel, &ghostScaleSlider, &borderWidthSlider, &labelFontSizeSlider, &borderToggle,
             &labelToggle, &animationToggle, &darkThemeToggle, &borderColorButton, &resetBaselineButton, &timingLabel })
        child->setVisible (settingsFace);

    const bool paletteFace = mode == ContentMode::palette;
    paletteTitleLabel.setVisible (paletteFace);
    backButton.setVisible (paletteFace);
    for (auto& swatch : paletteButtons)
        swatch.setVisible (paletteFace);

    if (faceChanged || getTitle().isEmpty())
    {
        setTitle (faceTitle (mode));

        if (auto* handler = getAccessibilityHandler())
        {
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::structureChanged);
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
        }
    }

    repaint();
}

juce::String VELMORContent::faceTitle (ContentMode face)
{
    switch (face)
    {
        case ContentMode::application:
            return "Calculator";
        case ContentMode::settings:
            return "Settings";
        case ContentMode::palette:
            return "Colour palette";
        case ContentMode::transition:
        case ContentMode::ghost:
            break;
    }

    return "Ghost";
}

bool VELMORContent::keepsEdit (juce::Slider& slider)
{
    if (mode != ContentMode::settings)
        return false;

    if (heldSlider == &slider)
        return true;

    const auto* box = valueBoxOf (slider);
    return box != nullptr && box->isBeingEdited();
}

void VELMORContent::syncSliders()
{
    const juce::ScopedValueSetter<bool> syncing (syncingControls, true);
    const std::pair<juce::Slider*, double> values[]{ { &ghostScaleSlider, currentSettings.ghostScale },
                                                     { &borderWidthSlider, currentSettings.borderWidth },
                                                     { &labelFontSizeSlider, currentSettings.labelFontSize } };

    for (const auto& [slider, value] : values)
    {
        // What the user is typing or dragging is sent when the edit ends;
        // until then another copy's change does not overwrite it.
        if (! keepsEdit (*slider))
        {
            slider->setValue (value, juce::dontSendNotification);
            continue;
        }

        if (auto* box = valueBoxOf (*slider); box != nullptr && box->isBeingEdited())
        {
            // The box's editor is being closed when this runs: the value it
            // sends (if any) comes first.
            box->onEditorHide = [safe = juce::Component::SafePointer<VELMORContent> (this)]
            {
                juce::MessageManager::callAsync (
                    [safe]
                    {
                        if (safe != nullptr)
                            safe->finishSliderEdit();
                    });
            };
        }
    }
}

void VELMORContent::finishSliderEdit()
{
    syncSliders();
    applyThemeColours();
    repaint();
}

void VELMORContent::applyThemeColours()
{
    const Theme theme (currentSettings);

    for (auto* label : std::initializer_list<juce::Label*>{ &titleLabel, &displayLabel, &hintLabel, &settingsTitleLabel,
                                                            &timingLabel, &paletteTitleLabel })
        label->setColour (juce::Label::textColourId, theme.text());
    displayLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    for (auto* slider : { &ghostScaleSlider, &borderWidthSlider, &labelFontSizeSlider })
    {
        // A slider makes its value box anew when its colours change, which
        // would close the box's editor.
        if (keepsEdit (*slider))
            continue;

        slider->setColour (juce::Slider::textBoxTextColourId, theme.text());
        slider->setColour (juce::Slider::textBoxBackgroundColourId, theme.textBoxBackground());
        slider->setColour (juce::Slider::textBoxOutlineColourId, theme.outline());
        slider->setColour (juce::Slider::thumbColourId, theme.opaqueBase());
        slider->setColour (juce::Slider::trackColourId, theme.sliderTrack());
        slider->setColour (juce::Slider::backgroundColourId, theme.sliderBackground());
    }

    for (auto* toggle : { &previousDisplayToggle, &borderToggle, &labelToggle, &animationToggle, &darkThemeToggle })
    {
        toggle->setColour (juce::ToggleButton::textColourId, theme.text());
        toggle->setColour (juce::ToggleButton::tickColourId, theme.opaqueBase());
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, theme.outline());
    }

    for (size_t i = 0; i < keypadButtons.size(); ++i)
    {
        const auto fill = isOperatorKey (i)   ? operatorKeyFill
                          : isFunctionKey (i) ? theme.functionKeyFill()
                                              : theme.panelFill();
        const auto text = isOperatorKey (i) ? juce::Colours::black : theme.text();
        auto& key = keypadButtons[i];
        key.setColour (juce::TextButton::buttonColourId, fill);
        key.setColour (juce::TextButton::buttonOnColourId, fill.brighter (0.18f).withAlpha ((juce::uint8) 0xFF));
        key.setColour (juce::TextButton::textColourOffId, text);
        key.setColour (juce::TextButton::textColourOnId, text);
    }

    for (auto* button : std::initializer_list<juce::Button*>{ &borderColorButton, &resetBaselineButton, &backButton,
                                                              &closeButton, &pinButton, &settingsButton })
    {
        button->setColour (juce::TextButton::buttonColourId, theme.panelFill());
        button->setColour (juce::TextButton::buttonOnColourId, theme.opaqueBase());
        button->setColour (juce::TextButton::textColourOffId, theme.text());
        button->setColour (juce::TextButton::textColourOnId, theme.text());
    }
    closeButton.setColour (juce::TextButton::buttonOnColourId, closeButtonOnColour);

    for (auto& swatch : paletteButtons)
    {
        swatch.setColour (juce::TextButton::textColourOffId, theme.text());
        swatch.setColour (juce::TextButton::textColourOnId, theme.text());
        swatch.setColour (juce::TextButton::buttonOnColourId, theme.opaqueBase());
    }
}

//==============================================================================
void VELMORContent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    titleLabel.setBounds (16, 5, w >= 239 ? w - 158 : 80, 32);
    pinButton.setBounds (w - 130, 6, 34, 30);
    settingsButton.setBounds (w - 88, 6, 34, 30);
    closeButton.setBounds (w - 46, 6, 34, 30);

    displayLabel.setBounds (20, 57, w - 40, 80);
    hintLabel.setBounds (20, 143, w - 40, 24);

    const int keyWidth = (w - 64) / 4;
    for (size_t i = 0; i < keypadButtons.size(); ++i)
    {
        const auto row = (int) i / 4;
        const auto column = (int) i % 4;
        keypadButtons[i].setBounds (20 + column * (keyWidth + 8), 176 + 76 * row, keyWidth, 68);
    }

    previousDisplayToggle.setBounds (22, 565, w - 44, 28);

    settingsTitleLabel.setBounds (36, 60, w - 72, 42);
    const int sliderSpan = juce::jmin (w, 600);
    int sliderRow = 0;
    for (auto* slider : { &ghostScaleSlider, &borderWidthSlider, &labelFontSizeSlider })
        slider->setBounds (w - sliderSpan + 248, 130 + 64 * sliderRow++, sliderSpan - 300, 34);

    borderToggle.setBounds (110, 334, 92, 28);
    labelToggle.setBounds (220, 334, 82, 28);
    animationToggle.setBounds (320, 334, 110, 28);
    darkThemeToggle.setBounds (445, 334, 120, 28);
    borderColorButton.setBounds (110, 390, 130, 32);
    resetBaselineButton.setBounds (260, 390, 140, 32);
    timingLabel.setBounds (110, 456, w - 160, 26);

    paletteTitleLabel.setBounds (36, 60, w - 72, 42);
    backButton.setBounds (36, h - 58, 90, 32);

    for (size_t j = 0; j < paletteButtons.size(); ++j)
    {
        const auto row = (int) j / 4;
        const auto column = (int) j % 4;
        paletteButtons[j].setBounds ((w - 330) / 2 + 86 * column, 130 + 86 * row, 72, 72);
    }
}

//==============================================================================
void VELMORContent::paint (juce::Graphics& g)
{
    const Theme theme (currentSettings);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (mode == ContentMode::transition || mode == ContentMode::ghost)
    {
        g.fillAll (juce::Colours::transparentBlack);

        if (transitionImage.isValid() && transitionImageAlpha > 0.001f)
        {
            g.setOpacity (transitionImageAlpha);
            g.drawImage (transitionImage, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
            g.setOpacity (1.0f);
        }

        if (mode == ContentMode::ghost)
        {
            g.setColour (theme.ghostHitFill());
            if (currentSettings.borderEnabled)
                g.fillRoundedRectangle (0.0f, 0.0f, w, h, 7.0f);
            else if (currentSettings.labelEnabled)
                g.fillRoundedRectangle (ghostLabelHitBounds().toFloat(), 3.0f);
        }

        paintGhostFrame (g, theme.ghostFrame (transitionFrameAlpha));
        paintGhostLabel (g, currentSettings.baseColour);
        return;
    }

    const juce::Rectangle<float> panel{ 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) };
    g.fillAll (theme.panelFill());
    g.setColour (theme.panelFill());
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (theme.panelOutline());
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);
    g.setColour (theme.headerSeparator());
    g.fillRect (1, 41, getWidth() - 2, 1);

    if (mode == ContentMode::application)
    {
        const auto display = displayLabel.getBounds().toFloat();
        g.setColour (theme.displayFill());
        g.fillRoundedRectangle (display, 10.0f);
        g.setColour (theme.displayOutline());
        g.drawRoundedRectangle (display, 10.0f, 1.0f);
    }
    else if (mode == ContentMode::settings)
    {
        const auto paintSliderName = [] (juce::Graphics& graphics, bool darkTheme, const juce::Slider& slider)
        {
            graphics.setColour (darkTheme ? juce::Colours::white : juce::Colours::black);
            graphics.setFont (TextMetrics::font (13.0f, juce::Font::plain));
            graphics.drawText (slider.getName(),
                               juce::Rectangle<float> ((float) slider.getX() - 160.0f, (float) slider.getY(), 150.0f,
                                                       (float) slider.getHeight()),
                               juce::Justification::centredRight, true);
        };

        for (const auto* slider : { &ghostScaleSlider, &borderWidthSlider, &labelFontSizeSlider })
            paintSliderName (g, currentSettings.darkTheme, *slider);
    }
}

void VELMORContent::paintOverChildren (juce::Graphics& g)
{
    auto* target = focusRingTarget();

    if (target == nullptr)
        return;

    g.setColour (Theme (currentSettings).focusRing());
    g.drawRoundedRectangle (getLocalArea (target->getParentComponent(), target->getBounds()).toFloat().expanded (3.0f),
                            6.0f, 2.0f);
}

std::vector<juce::Component*> VELMORContent::focusOrder()
{
    std::vector<juce::Component*> order;

    if (mode != ContentMode::application && mode != ContentMode::settings && mode != ContentMode::palette)
        return order;

    order = { &pinButton, &settingsButton, &closeButton };

    if (mode == ContentMode::application)
    {
        for (auto& key : keypadButtons)
            order.push_back (&key);

        order.push_back (&previousDisplayToggle);
    }
    else if (mode == ContentMode::settings)
    {
        for (auto* slider : { &ghostScaleSlider, &borderWidthSlider, &labelFontSizeSlider })
        {
            // The slider makes its value box anew whenever its look changes.
            if (auto* box = valueBoxOf (*slider); box != nullptr && box->isEditable())
            {
                box->setWantsKeyboardFocus (true);
                order.push_back (box);
            }

            order.push_back (slider);
        }

        for (auto* control :
             std::initializer_list<juce::Component*>{ &borderToggle, &labelToggle, &animationToggle, &darkThemeToggle,
                                                      &borderColorButton, &resetBaselineButton })
            order.push_back (control);
    }
    else
    {
        order.push_back (&backButton);

        for (auto& swatch : paletteButtons)
            order.push_back (&swatch);
    }

    return order;
}

juce::Component* VELMORContent::focusRingTarget()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (! keyboardNavigating || focused == nullptr)
        return nullptr;

    for (auto* control : focusOrder())
        if (control == focused || control->isParentOf (focused))
            return control;

    return nullptr;
}

std::unique_ptr<juce::ComponentTraverser> VELMORContent::createKeyboardFocusTraverser()
{
    return std::make_unique<FaceTraverser> (*this);
}

std::unique_ptr<juce::AccessibilityHandler> VELMORContent::createAccessibilityHandler()
{
    // Pressing the ghost opens it as a task bar's activation would; the
    // other faces are opened already.
    auto press = [safe = juce::Component::SafePointer<VELMORContent> (this)]
    {
        if (safe != nullptr && (safe->mode == ContentMode::ghost || safe->mode == ContentMode::transition) &&
            safe->actions.openGhost)
            safe->actions.openGhost();
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::group,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)));
}

void VELMORContent::paintGhostFrame (juce::Graphics& g, juce::Colour colour) const
{
    if (! currentSettings.borderEnabled)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto thickness = (float) currentSettings.borderWidth;
    const auto inset = (float) (0.5 * currentSettings.borderWidth);
    g.setColour (colour);
    g.drawRoundedRectangle (inset, inset, juce::jmax (w - 2.0f * inset, 0.0f), juce::jmax (h - 2.0f * inset, 0.0f),
                            7.0f, thickness);
}

void VELMORContent::paintGhostLabel (juce::Graphics& g, juce::Colour colour) const
{
    if (mode != ContentMode::ghost || ! currentSettings.labelEnabled)
        return;

    g.setColour (colour);
    g.setFont (TextMetrics::font ((float) currentSettings.labelFontSize, juce::Font::bold));
    g.drawFittedText (ghostLabelText, ghostLabelHitBounds(), juce::Justification::centred, 1, 0.0f);
}

juce::RectangleList<int> VELMORContent::paintedRegion (float scale) const
{
    const auto width = juce::roundToInt ((float) getWidth() * scale);
    const auto height = juce::roundToInt ((float) getHeight() * scale);
    const juce::Rectangle<int> whole{ width, height };
    const bool snapshotShown = transitionImage.isValid() && transitionImageAlpha > 0.001f;

    if ((mode != ContentMode::ghost && mode != ContentMode::transition) ||
        (mode == ContentMode::transition && snapshotShown))
        return whole;

    if (whole.isEmpty())
        return {};

    // The frame and label as a coverage mask: drawn opaque, so a pixel's
    // value is how much of it they cover.
    juce::Image mask (juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g (mask);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintGhostFrame (g, juce::Colours::white);
        paintGhostLabel (g, juce::Colours::white);
    }

    // Runs of covered pixels, row by row; a run of rows with the same runs
    // becomes one rectangle per run.
    const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);
    juce::RectangleList<int> region;
    std::vector<juce::Range<int>> open, runs;
    int openSince = 0;

    const auto close = [&] (int y)
    {
        for (const auto& run : open)
            region.addWithoutMerging ({ run.getStart(), openSince, run.getLength(), y - openSince });
    };

    for (int y = 0; y < height; ++y)
    {
        runs.clear();
        const auto* row = pixels.getLinePointer (y);

        for (int x = 0; x < width;)
        {
            if (row[x * pixels.pixelStride] < 128)
            {
                ++x;
                continue;
            }

            const auto start = x;

            while (x < width && row[x * pixels.pixelStride] >= 128)
                ++x;

            runs.push_back ({ start, x });
        }

        if (runs != open)
        {
            close (y);
            open.swap (runs);
            openSince = y;
        }
    }

    close (height);
    return region;
}

//==============================================================================
juce::Rectangle<int> VELMORContent::ghostLabelHitBounds() const
{
    const auto font = TextMetrics::font ((float) currentSettings.labelFontSize, juce::Font::bold);
    const auto textWidth = TextMetrics::textWidth (font, ghostLabelText);
    const int w = getWidth();
    const int h = getHeight();

    auto boxWidth = juce::jmin (juce::roundToInt (textWidth) + 12, juce::jmax (w - 8, 0));
    auto boxHeight = juce::jmin (juce::roundToInt (font.getHeight()) + 10, juce::jmax (h - 8, 0));

    if (boxWidth < 2)
        boxWidth = 1;
    if (boxHeight < 2)
        boxHeight = 1;

    return { w / 2 - boxWidth / 2, h / 2 - boxHeight / 2, boxWidth, boxHeight };
}

bool VELMORContent::isInsideActiveHitArea (juce::Point<int> p) const
{
    if (p.x < 0 || p.y < 0 || p.x >= getWidth() || p.y >= getHeight())
        return false;

    return mode != ContentMode::ghost || currentSettings.borderEnabled ||
           (currentSettings.labelEnabled && ghostLabelHitBounds().contains (p));
}

juce::RectangleList<int> VELMORContent::activeHitRegion() const
{
    if (mode != ContentMode::ghost || currentSettings.borderEnabled)
        return getLocalBounds();

    if (currentSettings.labelEnabled)
        return ghostLabelHitBounds().getIntersection (getLocalBounds());

    return {};
}

bool VELMORContent::pointerIsInsideActiveHitArea() const
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const juce::Point<int> screen{ juce::roundToInt (mouse.x), juce::roundToInt (mouse.y) };
    return isInsideActiveHitArea (screen - getScreenPosition());
}

bool VELMORContent::hitTest (int x, int y)
{
    return isInsideActiveHitArea ({ x, y });
}

//==============================================================================
void VELMORContent::mouseEnter (const juce::MouseEvent& e)
{
    if (actions.pointerEntered)
        actions.pointerEntered (e.getScreenPosition());
}

void VELMORContent::mouseMove (const juce::MouseEvent& e)
{
    if (mode == ContentMode::ghost && actions.pointerEntered)
        actions.pointerEntered (e.getScreenPosition());
}

void VELMORContent::mouseExit (const juce::MouseEvent&)
{
    if (! pointerIsInsideActiveHitArea() && actions.pointerLeft)
        actions.pointerLeft();
}

void VELMORContent::mouseDown (const juce::MouseEvent& e)
{
    if (std::exchange (keyboardNavigating, false))
        repaint();

    if (mode == ContentMode::ghost && e.mods.isShiftDown())
    {
        startWindowDrag (e);
        return;
    }

    if (mode == ContentMode::application && e.mods.isPopupMenu() &&
        displayLabel.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
    {
        dragging = false;
        showDisplayMenu();
        return;
    }

    const auto position = e.getEventRelativeTo (this).position;
    const int x = juce::roundToInt (position.x);
    const int y = juce::roundToInt (position.y);
    const int w = getWidth();

    const bool inHeaderStrip = x >= 0 && y >= 0 && x < w && y < 42;
    const bool onHeaderButton =
        y >= 6 && y < 36 &&
        ((x >= w - 130 && x < w - 96) || (x >= w - 88 && x < w - 54) || (x >= w - 46 && x < w - 12));

    if (mode == ContentMode::transition || mode == ContentMode::ghost || ! inHeaderStrip || onHeaderButton)
    {
        dragging = false;
        return;
    }

    startWindowDrag (e);
}

void VELMORContent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        if (auto* window = windowToDrag())
            dragger.dragComponent (window, e, nullptr);
}

void VELMORContent::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    if (actions.dragEnded)
        actions.dragEnded();
}

void VELMORContent::startWindowDrag (const juce::MouseEvent& e)
{
    dragging = true;
    if (actions.dragStarted)
        actions.dragStarted();

    if (auto* window = windowToDrag())
        dragger.startDraggingComponent (window, e);
}

juce::Component* VELMORContent::windowToDrag()
{
    juce::Component* top = this;
    while (auto* parent = top->getParentComponent())
        top = parent;
    return top;
}

//==============================================================================
bool VELMORContent::keyPressed (const juce::KeyPress& key, juce::Component* control)
{
    if (key == juce::KeyPress::spaceKey)
    {
        if (auto* button = dynamic_cast<juce::Button*> (control))
        {
            button->triggerClick();
            return true;
        }
    }

    // The calculator's keys first: Return is "=" whatever key has the focus.
    return keyPressed (key);
}

bool VELMORContent::moveKeyboardFocus (bool forward)
{
    // The focus is moved here rather than by JUCE, whose fallback asks the
    // focused component's traverser: a value box's editor would answer with
    // the label's own order.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* next = FaceTraverser (*this).step (isParentOf (focused) ? focused : nullptr, forward);

    if (next == nullptr)
        return false;

    keyboardNavigating = true;

    // A value box is typed into at once, as a text field reached by Tab.
    if (auto* box = dynamic_cast<juce::Label*> (next); box != nullptr && box->isEditable())
        box->showEditor();
    else
        next->grabKeyboardFocus();

    repaint();
    return true;
}

void VELMORContent::globalFocusChanged (juce::Component*)
{
    if (keyboardNavigating)
        repaint();
}

void VELMORContent::toggleSettings()
{
    if (mode == ContentMode::application)
    {
        if (actions.openSettings)
            actions.openSettings();
    }
    else if (mode == ContentMode::settings || mode == ContentMode::palette)
    {
        if (actions.closeSettings)
            actions.closeSettings();
    }
}

bool VELMORContent::headerShortcut (const juce::KeyPress& key, juce::juce_wchar letter)
{
    const auto mods = key.getModifiers();

    if (! (mods.isCtrlDown() || mods.isCommandDown()) || mods.isShiftDown() || mods.isAltDown())
        return false;

    if (mode != ContentMode::application && mode != ContentMode::settings && mode != ContentMode::palette)
        return false;

    switch (juce::CharacterFunctions::toLowerCase (letter))
    {
        case 'p':
        {
            const bool pinned = ! pinButton.getToggleState();
            pinButton.setToggleState (pinned, juce::dontSendNotification);
            if (actions.pinChanged)
                actions.pinChanged (pinned);
            return true;
        }

        case ',':
            toggleSettings();
            return true;

        case 'h':
            if (actions.ghostNow)
                actions.ghostNow();
            return true;

        case 'q':
            if (actions.quit)
                actions.quit();
            return true;

        default:
            return false;
    }
}

bool VELMORContent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto text = key.getTextCharacter();

    // With Ctrl held, X11 reports the control code (0x07) as the text
    // character; the letter is then in the key code.
    const auto letter = text >= 0x20 ? text : (juce::juce_wchar) key.getKeyCode();

    if (key.isKeyCode (juce::KeyPress::tabKey) && ! mods.isCtrlDown() && ! mods.isAltDown())
        return moveKeyboardFocus (! mods.isShiftDown());

    if (mods.isShiftDown() && (mods.isCtrlDown() || mods.isCommandDown()) && (letter == 'g' || letter == 'G'))
    {
        if (actions.globalGhost)
            actions.globalGhost();
        return true;
    }

    if (headerShortcut (key, letter))
        return true;

    // Escape steps back one face: from the palette to the settings, from the
    // settings to the calculator.
    if (key == juce::KeyPress::escapeKey && (mode == ContentMode::settings || mode == ContentMode::palette))
    {
        const auto& close = mode == ContentMode::palette ? actions.closePalette : actions.closeSettings;

        if (close)
            close();

        return true;
    }

    if (mode != ContentMode::application)
        return false;

    if ((mods.isCommandDown() || mods.isCtrlDown()) && ! mods.isShiftDown() && ! mods.isAltDown())
    {
        if (letter == 'c' || letter == 'C')
        {
            copyDisplayToClipboard();
            return true;
        }

        if (letter == 'v' || letter == 'V')
        {
            pasteFromClipboard();
            return true;
        }
    }

    const auto code = key.getKeyCode();
    const juce::juce_wchar ch = text != 0 ? text : (code >= 1 && code <= 127 ? (juce::juce_wchar) code : 0);

    const auto run = [this] (Kind kind, int value = 0)
    {
        dispatchCalculatorCommand ({ kind, value });
        return true;
    };

    if (code >= juce::KeyPress::numberPad0 && code <= juce::KeyPress::numberPad9)
        return run (Kind::digit, code - juce::KeyPress::numberPad0);
    if (ch >= '0' && ch <= '9')
        return run (Kind::digit, (int) (ch - '0'));
    if (code == juce::KeyPress::numberPadAdd)
        return run (Kind::add);
    if (code == juce::KeyPress::numberPadSubtract)
        return run (Kind::subtract);
    if (code == juce::KeyPress::numberPadMultiply)
        return run (Kind::multiply);
    if (code == juce::KeyPress::numberPadDivide)
        return run (Kind::divide);
    if (code == juce::KeyPress::numberPadSeparator || code == juce::KeyPress::numberPadDecimalPoint)
        return run (Kind::decimalPoint);
    if (code == juce::KeyPress::numberPadEquals)
        return run (Kind::equals);
    if (code == juce::KeyPress::numberPadDelete)
        return run (Kind::backspace);

    // The main keyboard's comma is the decimal separator where the user's
    // locale writes decimals with one.
    if (ch == ',' && decimalComma)
        return run (Kind::decimalPoint);

    switch (ch)
    {
        case '%':
            return run (Kind::percent);
        case '*':
            return run (Kind::multiply);
        case '+':
            return run (Kind::add);
        case '-':
            return run (Kind::subtract);
        case '.':
            return run (Kind::decimalPoint);
        case '/':
            return run (Kind::divide);
        case '=':
            return run (Kind::equals);
        default:
            break;
    }

    if (code == juce::KeyPress::F9Key && ! mods.isAnyModifierKeyDown())
        return run (Kind::negate);
    if (code == juce::KeyPress::returnKey)
        return run (Kind::equals);
    if (code == juce::KeyPress::escapeKey)
        return run (Kind::clear);
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        return run (Kind::backspace);

    return false;
}

//==============================================================================
void VELMORContent::dispatchCalculatorCommand (CalculatorCommand command)
{
    applyCalculatorCommand (command);
    finishCalculatorInput();
}

void VELMORContent::finishCalculatorInput()
{
    refreshCalculatorDisplay();
    persistPreferences();

    // A key pressed from the keyboard keeps the focus where Tab put it; after
    // a click the content takes it, so no button keeps it.
    if (! (keyboardNavigating && hasKeyboardFocus (true)))
        grabKeyboardFocus();
}

void VELMORContent::copyDisplayToClipboard() const
{
    if (mode != ContentMode::application || calculator.error)
        return;

    juce::SystemClipboard::copyTextToClipboard (calculator.display);
}

void VELMORContent::pasteFromClipboard()
{
    if (mode != ContentMode::application)
        return;

    const auto pasted = PastedNumber::parse (juce::SystemClipboard::getTextFromClipboard());

    if (! pasted.has_value())
        return;

    auto text = pasted->plainText();

    if (pasted->hasExponent)
    {
        const auto value = CalculatorEngine::valueOf (text);

        if (! std::isfinite (value))
            return;

        text = CalculatorEngine::formatNumber (withoutNegativeZero (value));
    }

    // The pasted number replaces the entry being typed, as a new number would.
    calculator.startNewEntry = true;

    if (text.containsAnyOf ("eE"))
    {
        // Too large or too small to type: shown as a result is, and used as
        // the current entry.
        applyCalculatorCommand ({ Kind::digit, 0 });
        calculator.display = text;
    }
    else
    {
        for (const auto c : text.trimCharactersAtStart ("-"))
            applyCalculatorCommand (c == '.' ? CalculatorCommand{ Kind::decimalPoint, 0 }
                                             : CalculatorCommand{ Kind::digit, static_cast<int> (c - '0') });

        if (text.startsWithChar ('-'))
            applyCalculatorCommand ({ Kind::negate, 0 });
    }

    finishCalculatorInput();
}

void VELMORContent::showDisplayMenu()
{
    juce::PopupMenu menu;
    menu.addItem ("Copy", ! calculator.error, false,
                  [safeThis = juce::Component::SafePointer<VELMORContent> (this)]
                  {
                      if (safeThis != nullptr)
                          safeThis->copyDisplayToClipboard();
                  });
    menu.addItem ("Paste",
                  [safeThis = juce::Component::SafePointer<VELMORContent> (this)]
                  {
                      if (safeThis != nullptr)
                          safeThis->pasteFromClipboard();
                  });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&displayLabel));
}

void VELMORContent::applyCalculatorCommand (CalculatorCommand command)
{
    auto& e = calculator;

    const auto clear = [&e]
    {
        e.display = "0";
        e.accumulator = 0.0;
        e.lastOperand = 0.0;
        e.pending = CalculatorEngine::Operation::none;
        e.lastOperation = CalculatorEngine::Operation::none;
        e.startNewEntry = true;
        e.justEvaluated = false;
        e.error = false;
    };

    const auto beginEntryIfNeeded = [&e]
    {
        if (! e.startNewEntry)
            return;

        if (e.justEvaluated && e.pending == CalculatorEngine::Operation::none)
        {
            e.accumulator = 0.0;
            e.lastOperation = CalculatorEngine::Operation::none;
        }

        e.display = "0";
        e.startNewEntry = false;
    };

    const auto kind = command.kind;
    bool ignored = false;

    if (kind == Kind::clear)
    {
        clear();
        ignored = true;
    }
    else if (e.error)
    {
        if (kind == Kind::digit || kind == Kind::decimalPoint)
            clear();
        else
            ignored = true;
    }

    if (! ignored)
    {
        switch (kind)
        {
            case Kind::digit:
            {
                const auto digit = juce::jlimit (0, 9, command.value);
                beginEntryIfNeeded();

                int digits = 0;
                for (auto c : e.display)
                    if (c >= '0' && c <= '9')
                        ++digits;

                if (digits >= 16)
                    break;

                if (e.display == "0")
                    e.display = juce::String (digit);
                else if (e.display == "-0")
                    e.display = "-" + juce::String (digit);
                else
                    e.display << digit;

                e.justEvaluated = false;
                break;
            }

            case Kind::decimalPoint:
                beginEntryIfNeeded();
                if (! e.display.containsChar ('.'))
                    e.display << ".";
                e.justEvaluated = false;
                break;

            case Kind::add:
                e.chooseOperation (CalculatorEngine::Operation::add);
                break;
            case Kind::subtract:
                e.chooseOperation (CalculatorEngine::Operation::subtract);
                break;
            case Kind::multiply:
                e.chooseOperation (CalculatorEngine::Operation::multiply);
                break;
            case Kind::divide:
                e.chooseOperation (CalculatorEngine::Operation::divide);
                break;

            case Kind::percent:
            {
                auto v = e.displayValue();
                if (e.pending == CalculatorEngine::Operation::add || e.pending == CalculatorEngine::Operation::subtract)
                    v *= e.accumulator;
                v /= 100.0;

                if (! std::isfinite (v))
                {
                    e.enterErrorState();
                }
                else
                {
                    e.display = CalculatorEngine::formatNumber (withoutNegativeZero (v));
                    e.error = false;
                }

                e.startNewEntry = false;
                e.justEvaluated = false;
                break;
            }

            case Kind::negate:
                if (e.display != "0")
                    e.display = e.display.startsWithChar ('-') ? e.display.substring (1) : "-" + e.display;
                e.startNewEntry = false;
                e.justEvaluated = false;
                break;

            case Kind::equals:
            {
                const auto v = e.displayValue();
                double lhs = 0.0;
                double rhs = 0.0;
                auto operation = e.pending;

                if (e.pending == CalculatorEngine::Operation::none)
                {
                    if (e.lastOperation == CalculatorEngine::Operation::none)
                        break;

                    lhs = v;
                    operation = e.lastOperation;
                    rhs = e.lastOperand;
                }
                else
                {
                    lhs = e.accumulator;
                    rhs = e.startNewEntry ? e.accumulator : v;
                }

                double result = 0.0;
                if (! e.apply (lhs, operation, rhs, result))
                    break;

                e.lastOperation = operation;
                e.lastOperand = rhs;
                e.pending = CalculatorEngine::Operation::none;
                e.accumulator = result;
                e.display = CalculatorEngine::formatNumber (withoutNegativeZero (result));
                e.error = false;
                e.startNewEntry = true;
                e.justEvaluated = true;
                break;
            }

            case Kind::backspace:
                if (e.startNewEntry)
                    break;

                e.display = e.display.dropLastCharacters (1);
                if (e.display.isEmpty() || e.display == "-")
                    e.display = "0";
                e.justEvaluated = false;
                break;

            case Kind::clear:
                break;
        }
    }
}

void VELMORContent::refreshCalculatorDisplay()
{
    const auto length = calculator.display.length();
    const float height = length <= 10 ? 48.0f : length <= 14 ? 39.0f : length <= 18 ? 31.0f : 24.0f;
    const auto font = TextMetrics::font (height, juce::Font::bold);

    if (displayLabel.getFont() != font)
        displayLabel.setFont (font);

    displayLabel.setText (calculator.display, juce::dontSendNotification);

    preferences.lastDisplay = calculator.error ? juce::String ("0") : calculator.display;
}

void VELMORContent::persistPreferences()
{
    preferences.previousDisplay = previousDisplayToggle.getToggleState();
    if (! calculator.error)
        preferences.lastDisplay = calculator.display;

    // The save waits for the disk; the user sees the new display first.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();

    preferencesStore.save (preferences);
}

void VELMORContent::restorePreviousDisplay()
{
    const auto text = preferences.lastDisplay.trim();
    const auto value = CalculatorEngine::valueOf (text);

    calculator.display = text.isEmpty() || ! std::isfinite (value)
                             ? juce::String ("0")
                             : CalculatorEngine::formatNumber (withoutNegativeZero (value));
    calculator.error = false;
    calculator.accumulator = CalculatorEngine::valueOf (calculator.display);
    calculator.pending = CalculatorEngine::Operation::none;
    calculator.lastOperation = CalculatorEngine::Operation::none;
    calculator.startNewEntry = true;
    calculator.justEvaluated = true;
}

//==============================================================================
void VELMORContent::sendSettingsFromControls()
{
    if (syncingControls || ! actions.settingsChanged)
        return;

    Settings settings;
    settings.ghostScale = juce::jlimit (0.1, 0.8, ghostScaleSlider.getValue());
    settings.borderWidth = juce::jlimit (1.0, 5.0, borderWidthSlider.getValue());
    settings.labelFontSize = juce::jlimit (8.0, 28.0, labelFontSizeSlider.getValue());
    settings.labelEnabled = labelToggle.getToggleState();
    settings.borderEnabled = borderToggle.getToggleState() || ! settings.labelEnabled;
    settings.animationEnabled = animationToggle.getToggleState();
    settings.darkTheme = darkThemeToggle.getToggleState();
    settings.pinned = currentSettings.pinned;
    settings.baseColour = currentSettings.baseColour;
    actions.settingsChanged (settings);
}

void VELMORContent::sendSettingsWithBorderAndLabel (bool borderEnabled, bool labelEnabled)
{
    if (syncingControls || ! actions.settingsChanged)
        return;

    auto settings = currentSettings;
    settings.borderEnabled = borderEnabled;
    settings.labelEnabled = labelEnabled;
    actions.settingsChanged (normalised (settings));
}

} // namespace VELMOR
