/*
 * Builds, places and colours the keypad screen's controls and passes clicks out through two
 * callbacks. A key is known by its index, counted row by row in rows of four, and that index
 * decides its place, its colours and what onKeyClicked reports. The constructor adds the controls
 * to the content; labels, bounds and colours come from separate calls that can be repeated when
 * the width or theme changes. The display's panel is drawn by paintDisplayPanel from the label's
 * bounds, so layout has to run before it.
 */
#include "CalculatorFace.h"

#include "content/ContentAccessibilityHandler.h"
#include "content/TextMetrics.h"

namespace VELMOR
{
namespace
{

/** The right-hand column: "÷", "×", "−", "+", "=". */
bool isOperatorKey (size_t index)
{
    // The remainder is the column, so this matches 3, 7, 11, 15 and 19, the last key of each row.
    return index % 4 == 3;
}

/** "AC", "±", "%" and "⌫". */
bool isFunctionKey (size_t index)
{
    // 18 is the third key of the bottom row (18 / 4 = 4, 18 % 4 = 2); the others open the top row.
    // None has remainder 3, so this set and the operator column never overlap.
    return index == 0 || index == 1 || index == 2 || index == 18;
}

} // namespace

CalculatorFace::CalculatorFace (juce::Component& content)
{
    // The order of controls() becomes the child order, with the two labels first.
    for (auto* control : controls())
        content.addAndMakeVisible (control);

    displayLabel.setText ("0", juce::dontSendNotification);
    displayLabel.setJustificationType (juce::Justification::centredRight);
    displayLabel.setMinimumHorizontalScale (0.55f);
    displayLabel.setInterceptsMouseClicks (false, false);

    hintLabel.setText (juce::String::fromUTF8 ("Global Ghost   \xe2\x8c\x98\xe2\x87\xa7G / Ctrl+Shift+G"),
                       juce::dontSendNotification);
    ContentTheme::styleLabel (hintLabel, 12.5f, juce::Justification::centred);

    // The callback is tested at the click, not here, so the owner may set it after construction or
    // leave it empty.
    previousDisplayToggle.onClick = [this]
    {
        if (onPreviousDisplayClicked)
            onPreviousDisplayClicked();
    };

    // The index is captured by value; a reference to the loop variable would dangle once the
    // constructor returns.
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i].onClick = [this, i]
        {
            if (onKeyClicked)
                onKeyClicked (i);
        };
}

void CalculatorFace::labelKey (size_t index, const juce::String& text, const juce::String& spokenName,
                               const juce::String& shortcut)
{
    auto& key = keys[index];
    key.setButtonText (text);
    key.setTooltip (text);
    key.setTitle (spokenName);
    ContentAccessibilityHandler::publishShortcut (key, shortcut);
}

std::vector<juce::Component*> CalculatorFace::controls()
{
    std::vector<juce::Component*> all{ &displayLabel, &hintLabel };
    for (auto& key : keys)
        all.push_back (&key);
    all.push_back (&previousDisplayToggle);
    return all;
}

void CalculatorFace::setVisible (bool visible)
{
    for (auto* control : controls())
        control->setVisible (visible);
}

void CalculatorFace::layout (int width)
{
    displayLabel.setBounds (20, 57, width - 40, 80);
    hintLabel.setBounds (20, 143, width - 40, 24);

    // 64 is the two side margins of 20 plus three gaps of 8. A width of 384 gives keys of 80 at x
    // = 20, 108, 196 and 284, ending at 364. Integer division can leave up to 3 pixels over on the
    // right.
    const int keyWidth = (width - 64) / 4;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const auto row = (int) i / 4;
        const auto column = (int) i % 4;
        // Rows are 76 apart: a key of 68 and a gap of 8. The fifth row starts at 176 + 304 = 480
        // and ends at 548, above the toggle at 565.
        keys[i].setBounds (20 + column * (keyWidth + 8), 176 + 76 * row, keyWidth, 68);
    }

    previousDisplayToggle.setBounds (22, 565, width - 44, 28);
}

void CalculatorFace::applyTheme (const ContentTheme& theme)
{
    displayLabel.setColour (juce::Label::textColourId, theme.text());
    hintLabel.setColour (juce::Label::textColourId, theme.text());
    // A transparent label lets the rounded panel painted beneath it show through.
    displayLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    theme.colourToggle (previousDisplayToggle);

    for (size_t i = 0; i < keys.size(); ++i)
    {
        auto& key = keys[i];

        // In high contrast every key is the same outlined black and white.
        if (theme.isHighContrast())
        {
            theme.colourButton (key);
            continue;
        }

        const auto fill = isOperatorKey (i)   ? ContentTheme::operatorKeyFill
                          : isFunctionKey (i) ? theme.functionKeyFill()
                                              : theme.panelFill();
        const auto text = isOperatorKey (i) ? juce::Colours::black : theme.text();
        key.setColour (juce::TextButton::buttonColourId, fill);
        key.setColour (juce::TextButton::buttonOnColourId, fill.brighter (0.18f).withAlpha ((juce::uint8) 0xFF));
        key.setColour (juce::TextButton::textColourOffId, text);
        key.setColour (juce::TextButton::textColourOnId, text);
        // Outside high contrast this removes an outline set by an earlier high-contrast theme, so
        // switching back leaves no trace on the key.
        theme.outlineButton (key);
    }
}

void CalculatorFace::appendFocusOrder (std::vector<juce::Component*>& order)
{
    for (auto& key : keys)
        order.push_back (&key);

    order.push_back (&previousDisplayToggle);
}

void CalculatorFace::paintDisplayPanel (juce::Graphics& g, const ContentTheme& theme) const
{
    const auto panel = displayLabel.getBounds().toFloat();
    g.setColour (theme.displayFill());
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (theme.displayOutline());
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);
}

void CalculatorFace::showDisplay (const juce::String& text)
{
    const auto length = text.length();
    // Steps by character count: 10 characters still get 48, 11 get 39, 15 get 31, and 19 or more
    // get 24.
    const float height = length <= 10 ? 48.0f : length <= 14 ? 39.0f : length <= 18 ? 31.0f : 24.0f;
    const auto font = TextMetrics::font (height, juce::Font::bold);

    // The font is set only when the size step changes, not at each new text.
    if (displayLabel.getFont() != font)
        displayLabel.setFont (font);

    displayLabel.setText (text, juce::dontSendNotification);
}

void CalculatorFace::setKeepsPreviousDisplay (bool keep)
{
    // Without a notification the toggle's onClick does not run, so restoring the state is not
    // reported as a user's click.
    previousDisplayToggle.setToggleState (keep, juce::dontSendNotification);
}

} // namespace VELMOR
