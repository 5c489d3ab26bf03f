#include "ContentTheme.h"

#include "content/TextMetrics.h"

namespace VELMOR
{

const juce::Colour ContentTheme::operatorKeyFill{ 0xFFFF9F2Fu };
const juce::Colour ContentTheme::closeButtonOnColour{ 0xFFE14A55u };

ContentTheme::ContentTheme (const Settings& settings)
    : dark (settings.darkTheme)
    , base (settings.baseColour)
{
}

juce::Colour ContentTheme::text() const
{
    return dark ? juce::Colours::white : juce::Colours::black;
}

juce::Colour ContentTheme::panelFill() const
{
    return juce::Colour (dark ? 0xFF292929u : 0xFFE7E8EAu);
}

juce::Colour ContentTheme::headerSeparator() const
{
    return juce::Colour (dark ? 0xFF494949u : 0xFFD5D8DCu);
}

juce::Colour ContentTheme::displayFill() const
{
    return juce::Colour (dark ? 0xFF0D0F14u : 0xFFFFFFFFu);
}

juce::Colour ContentTheme::outline() const
{
    return juce::Colour (dark ? 0xFF69717Du : 0xFF777F89u);
}

juce::Colour ContentTheme::textBoxBackground() const
{
    return juce::Colour (dark ? 0xFF20252Du : 0xFFFFFFFFu);
}

juce::Colour ContentTheme::sliderBackground() const
{
    return juce::Colour (dark ? 0x4C69717Du : 0x4C777F89u);
}

juce::Colour ContentTheme::functionKeyFill() const
{
    return juce::Colour (dark ? 0xFF555C68u : 0xFFC7CCD4u);
}

juce::Colour ContentTheme::opaqueBase() const
{
    return base.withAlpha ((juce::uint8) 0xFF);
}

juce::Colour ContentTheme::panelOutline() const
{
    return base.withAlpha ((juce::uint8) 0xA6);
}

juce::Colour ContentTheme::displayOutline() const
{
    return base.withAlpha ((juce::uint8) 0x47);
}

juce::Colour ContentTheme::sliderTrack() const
{
    return base.withAlpha ((juce::uint8) 0xA6);
}

juce::Colour ContentTheme::ghostHitFill() const
{
    return base.withAlpha ((juce::uint8) 0x02);
}

juce::Colour ContentTheme::focusRing() const
{
    const auto brightnessGap = std::abs (opaqueBase().getPerceivedBrightness() - panelFill().getPerceivedBrightness());
    return brightnessGap < 0.25f ? text() : opaqueBase();
}

juce::Colour ContentTheme::ghostFrame (float frameAlpha) const
{
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) base.getAlpha() * frameAlpha));
    return base.withAlpha ((juce::uint8) alpha);
}

juce::Colour ContentTheme::ghostLabel() const
{
    return base;
}

void ContentTheme::colourButton (juce::Button& button) const
{
    button.setColour (juce::TextButton::buttonColourId, panelFill());
    button.setColour (juce::TextButton::buttonOnColourId, opaqueBase());
    button.setColour (juce::TextButton::textColourOffId, text());
    button.setColour (juce::TextButton::textColourOnId, text());
}

void ContentTheme::colourToggle (juce::Button& toggle) const
{
    toggle.setColour (juce::ToggleButton::textColourId, text());
    toggle.setColour (juce::ToggleButton::tickColourId, opaqueBase());
    toggle.setColour (juce::ToggleButton::tickDisabledColourId, outline());
}

void ContentTheme::styleLabel (juce::Label& label, float fontSize, juce::Justification justification)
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

} // namespace VELMOR
