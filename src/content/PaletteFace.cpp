/*
 * Lays out the palette's controls as children of the content and passes clicks on by swatch index.
 * Each swatch's colour is kept in swatchColours apart from the button's fill, because in high
 * contrast the fill belongs to the theme and the colour moves to a ring. applyTheme chooses
 * between the two, and colourSwatch and paintSwatchRings follow that choice.
 */
#include "PaletteFace.h"

#include "content/ContentAccessibilityHandler.h"

namespace VELMOR
{

PaletteFace::PaletteFace (juce::Component& content)
{
    for (auto* control : controls())
        content.addAndMakeVisible (control);

    titleLabel.setText ("Border Color - 12 colors", juce::dontSendNotification);
    ContentTheme::styleLabel (titleLabel, 24.0f, juce::Justification::centredLeft);

    backButton.onClick = [this]
    {
        if (onBack)
            onBack();
    };
    ContentAccessibilityHandler::publishShortcut (backButton, "Escape");

    for (size_t j = 0; j < swatches.size(); ++j)
    {
        swatches[j].setButtonText (juce::String ((int) j + 1));
        // j is captured by value, so each button keeps its own index, counted from 0 although its
        // text counts from 1.
        swatches[j].onClick = [this, j]
        {
            if (onSwatchClicked)
                onSwatchClicked (j);
        };
    }
}

// The index must be below swatchCount, as it is not checked. While rings are in use the fill is
// left alone and the new colour shows at the next paint of the rings.
void PaletteFace::colourSwatch (size_t index, juce::Colour colour, const juce::String& name)
{
    swatchColours[index] = colour;

    if (! ringsSwatches)
        swatches[index].setColour (juce::TextButton::buttonColourId, colour);
    swatches[index].setTitle (name);
}

std::vector<juce::Component*> PaletteFace::controls()
{
    std::vector<juce::Component*> all{ &titleLabel, &backButton };
    for (auto& swatch : swatches)
        all.push_back (&swatch);
    return all;
}

void PaletteFace::setVisible (bool visible)
{
    for (auto* control : controls())
        control->setVisible (visible);
}

void PaletteFace::layout (int width, int height)
{
    titleLabel.setBounds (36, 60, width - 72, 42);
    backButton.setBounds (36, height - 58, 90, 32);

    for (size_t j = 0; j < swatches.size(); ++j)
    {
        // The grid is 330 wide: three steps of 86 and a last swatch of 72. At a width of 640 it
        // starts at 155, so index 6, in row 1 and column 2, lies at (327, 216).
        const auto row = (int) j / 4;
        const auto column = (int) j % 4;
        swatches[j].setBounds ((width - 330) / 2 + 86 * column, 130 + 86 * row, 72, 72);
    }
}

void PaletteFace::applyTheme (const ContentTheme& theme)
{
    titleLabel.setColour (juce::Label::textColourId, theme.text());

    theme.colourButton (backButton);

    for (auto& swatch : swatches)
    {
        swatch.setColour (juce::TextButton::textColourOffId, theme.text());
        swatch.setColour (juce::TextButton::textColourOnId, theme.toggledText());
        swatch.setColour (juce::TextButton::buttonOnColourId, theme.toggledFill());
        theme.outlineButton (swatch);
    }

    // In high contrast a swatch's colour is its ring, not its fill.
    ringsSwatches = theme.isHighContrast();

    // The fill is set in both cases, so leaving high contrast brings the swatches' own colours
    // back.
    for (size_t j = 0; j < swatches.size(); ++j)
    {
        if (ringsSwatches)
            swatches[j].setColour (juce::TextButton::buttonColourId, theme.panelFill());
        else
            swatches[j].setColour (juce::TextButton::buttonColourId, swatchColours[j]);
    }
}

// The rings lie outside the buttons, so they are painted on the content, whose coordinates
// getBounds uses.
void PaletteFace::paintSwatchRings (juce::Graphics& g, const ContentTheme& theme) const
{
    if (! ringsSwatches)
        return;

    for (size_t j = 0; j < swatches.size(); ++j)
    {
        const auto bounds = swatches[j].getBounds().toFloat();
        g.setColour (swatchColours[j]);
        // This ring covers 1.5 to 6.5 pixels outside the swatch and the thin line below 6.5 to
        // 7.5, so they touch. Swatches are 14 apart, so the thin lines of neighbours fall on each
        // other.
        g.drawRoundedRectangle (bounds.expanded (4.0f), 8.0f, 5.0f);
        g.setColour (theme.text());
        g.drawRoundedRectangle (bounds.expanded (7.0f), 10.0f, 1.0f);
    }
}

void PaletteFace::appendFocusOrder (std::vector<juce::Component*>& order)
{
    order.push_back (&backButton);

    for (auto& swatch : swatches)
        order.push_back (&swatch);
}

} // namespace VELMOR
