/*
 * Works out each colour on request from three values copied at construction: the dark flag, the
 * base colour and the contrast mode. Most getters first ask for high contrast, where text() and
 * paper() replace the greys, and otherwise choose by the dark flag. The object does not follow
 * later changes of the settings; a new one is built and can be compared with the old. The
 * colouring methods write the results into controls, so they must be applied again after a change.
 */
#include "ContentTheme.h"

#include "content/TextMetrics.h"

namespace VELMOR
{

const juce::Colour ContentTheme::operatorKeyFill{ 0xFFFF9F2Fu };
const juce::Colour ContentTheme::closeButtonOnColour{ 0xFFE14A55u };

ContentTheme::ContentTheme (const Settings& settings, HighContrast highContrast)
    : dark (settings.darkTheme)
    , base (settings.baseColour)
    , contrast (highContrast)
{
}

HighContrast ContentTheme::highContrastOf (const juce::String& themeName)
{
    // The longer name has to be tested first, because it also contains "HighContrast" and would
    // otherwise be taken for dark on light.
    if (themeName.contains ("HighContrastInverse"))
        return HighContrast::lightOnDark;

    return themeName.contains ("HighContrast") ? HighContrast::darkOnLight : HighContrast::none;
}

juce::Colour ContentTheme::paper() const
{
    // Meant for high contrast only: with contrast none it gives white even on the dark theme, so
    // callers check isHighContrast() first.
    return contrast == HighContrast::lightOnDark ? juce::Colours::black : juce::Colours::white;
}

juce::Colour ContentTheme::text() const
{
    if (isHighContrast())
        return contrast == HighContrast::lightOnDark ? juce::Colours::white : juce::Colours::black;

    return dark ? juce::Colours::white : juce::Colours::black;
}

juce::Colour ContentTheme::panelFill() const
{
    return isHighContrast() ? paper() : juce::Colour (dark ? 0xFF292929u : 0xFFE7E8EAu);
}

juce::Colour ContentTheme::headerSeparator() const
{
    return isHighContrast() ? text() : juce::Colour (dark ? 0xFF494949u : 0xFFD5D8DCu);
}

juce::Colour ContentTheme::displayFill() const
{
    return isHighContrast() ? paper() : juce::Colour (dark ? 0xFF0D0F14u : 0xFFFFFFFFu);
}

juce::Colour ContentTheme::outline() const
{
    return isHighContrast() ? text() : juce::Colour (dark ? 0xFF69717Du : 0xFF777F89u);
}

juce::Colour ContentTheme::textBoxBackground() const
{
    return isHighContrast() ? paper() : juce::Colour (dark ? 0xFF20252Du : 0xFFFFFFFFu);
}

juce::Colour ContentTheme::sliderBackground() const
{
    return isHighContrast() ? text() : juce::Colour (dark ? 0x4C69717Du : 0x4C777F89u);
}

juce::Colour ContentTheme::functionKeyFill() const
{
    return isHighContrast() ? paper() : juce::Colour (dark ? 0xFF555C68u : 0xFFC7CCD4u);
}

juce::Colour ContentTheme::opaqueBase() const
{
    // The base colour may be translucent; this drops its alpha for places that need a solid fill.
    return base.withAlpha ((juce::uint8) 0xFF);
}

juce::Colour ContentTheme::panelOutline() const
{
    // The alpha replaces the base colour's own instead of multiplying it, so the outline is about
    // 65% opaque (166 of 255) however faint the base is.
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
    // An alpha of 2 of 255 is practically invisible, yet not fully transparent.
    return base.withAlpha ((juce::uint8) 0x02);
}

juce::Colour ContentTheme::toggledFill() const
{
    return isHighContrast() ? text() : opaqueBase();
}

// The counterpart of toggledFill(): in high contrast that fill is the text colour, so the text
// must switch to the background colour to stay readable.
juce::Colour ContentTheme::toggledText() const
{
    return isHighContrast() ? paper() : text();
}

std::optional<juce::Colour> ContentTheme::buttonOutline() const
{
    return isHighContrast() ? std::optional<juce::Colour> (text()) : std::nullopt;
}

juce::Colour ContentTheme::focusRing() const
{
    if (isHighContrast())
        return text();

    // Perceived brightness runs from 0 to 1. A white base on the light panel (about 0.91) leaves a
    // gap of 0.09, under 0.25, so the ring takes the text colour; on the dark panel (about 0.16)
    // the gap is 0.84 and the base colour is kept.
    const auto brightnessGap = std::abs (opaqueBase().getPerceivedBrightness() - panelFill().getPerceivedBrightness());
    return brightnessGap < 0.25f ? text() : opaqueBase();
}

juce::Colour ContentTheme::ghostFrame (float frameAlpha) const
{
    // A base alpha of 128 with a frameAlpha of 0.5 gives 64. The limit comes before the narrowing
    // cast: 128 times 2.5 is 320, which would wrap to 64 in eight bits but is held at 255.
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) base.getAlpha() * frameAlpha));
    return base.withAlpha ((juce::uint8) alpha);
}

juce::Colour ContentTheme::ghostLabel() const
{
    return isHighContrast() ? text() : base;
}

std::optional<juce::Colour> ContentTheme::ghostLabelPlate() const
{
    return isHighContrast() ? std::optional<juce::Colour> (paper()) : std::nullopt;
}

void ContentTheme::outlineButton (juce::Button& button) const
{
    // The toolkit draws a button's outline in the combo box's outline colour.
    if (const auto colour = buttonOutline())
        button.setColour (juce::ComboBox::outlineColourId, *colour);
    else
        button.removeColour (juce::ComboBox::outlineColourId);
}

void ContentTheme::colourButton (juce::Button& button) const
{
    button.setColour (juce::TextButton::buttonColourId, panelFill());
    button.setColour (juce::TextButton::buttonOnColourId, toggledFill());
    button.setColour (juce::TextButton::textColourOffId, text());
    button.setColour (juce::TextButton::textColourOnId, toggledText());
    outlineButton (button);
}

void ContentTheme::colourToggle (juce::Button& toggle) const
{
    toggle.setColour (juce::ToggleButton::textColourId, text());
    toggle.setColour (juce::ToggleButton::tickColourId, toggledFill());
    toggle.setColour (juce::ToggleButton::tickDisabledColourId, outline());
}

void ContentTheme::styleLabel (juce::Label& label, float fontSize, juce::Justification justification)
{
    const auto font = TextMetrics::font (fontSize, juce::Font::plain);

    // Comparing first lets this be called repeatedly, for instance at each layout, without
    // needless repaints.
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

    // Clicks on the label, and on any children it has, fall through to what lies behind.
    label.setInterceptsMouseClicks (false, false);
}

} // namespace VELMOR
