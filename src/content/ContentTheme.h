#pragma once

#include "content/HighContrast.h"
#include "persistence/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace VELMOR
{

/** The content's colours: a dark or a light set of fixed greys, and the tints
    of the user's base colour (outlines, slider thumbs, ticks, the ghost's
    frame and label). Two settings decide them all, darkTheme and baseColour.

    Where the desktop asks for high contrast, its own black and white take
    over whatever the settings say: every text in the text colour on the
    background colour, toggled and pressed controls inverted, and the base
    colour only in outlines (the panel's, the display's, the slider tracks',
    the palette's swatches' and the ghost's frame).
*/
class ContentTheme final
{
public:
    explicit ContentTheme (const Settings& settings, HighContrast contrast = HighContrast::none);

    /** The high-contrast look a desktop theme of that name asks for: light on
        black for a name containing "HighContrastInverse", dark on white for
        any other name containing "HighContrast", none otherwise.
    */
    static HighContrast highContrastOf (const juce::String& themeName);

    HighContrast highContrast() const noexcept { return contrast; }
    bool isHighContrast() const noexcept { return contrast != HighContrast::none; }

    juce::Colour text() const;
    juce::Colour panelFill() const;
    juce::Colour headerSeparator() const;
    juce::Colour displayFill() const;
    juce::Colour outline() const;
    juce::Colour textBoxBackground() const;
    juce::Colour sliderBackground() const;
    juce::Colour functionKeyFill() const;

    juce::Colour opaqueBase() const;
    juce::Colour panelOutline() const;
    juce::Colour displayOutline() const;
    juce::Colour sliderTrack() const;
    juce::Colour ghostHitFill() const;
    /** The fill and the text of a button while it is on (toggled or chosen),
        the fill also a toggle's tick and a slider's thumb:
        the opaque base and the text colour, or, in high contrast, the text
        colour and the background inverted.
    */
    juce::Colour toggledFill() const;
    juce::Colour toggledText() const;

    /** The outline of buttons and keys: only in high contrast, in the text
        colour; nothing (the toolkit's own) otherwise.
    */
    std::optional<juce::Colour> buttonOutline() const;

    /** The focus ring: the base colour, or the text colour where the base
        colour would hardly show on the panel (white on the light theme).
    */
    juce::Colour focusRing() const;

    /** The ghost's frame: the base colour with its alpha multiplied by
        frameAlpha (at most opaque).
    */
    juce::Colour ghostFrame (float frameAlpha) const;

    /** The ghost's label: the base colour itself, or in high contrast the
        text colour on a plate of the background colour (none otherwise).
    */
    juce::Colour ghostLabel() const;
    std::optional<juce::Colour> ghostLabelPlate() const;

    /** Gives a button (a key, a swatch) the outline of buttonOutline(), or
        the toolkit's own.
    */
    void outlineButton (juce::Button& button) const;

    /** Colours an ordinary button (also a header button): panel fill, the
        opaque base while on or pressed, and the text colour.
    */
    void colourButton (juce::Button& button) const;

    /** Colours a toggle: the text colour, a tick in the opaque base, the
        outline colour while disabled.
    */
    void colourToggle (juce::Button& toggle) const;

    /** The fill of the keypad's right-hand column, whatever the theme. */
    static const juce::Colour operatorKeyFill;

    /** The close button's colour while pressed, whatever the theme. */
    static const juce::Colour closeButtonOnColour;

    /** Gives a label its font (plain, of the given height) and justification,
        repainting it only when they change, and lets the mouse through it.
    */
    static void styleLabel (juce::Label& label, float fontSize, juce::Justification justification);

    bool operator== (const ContentTheme& other) const
    {
        return dark == other.dark && base == other.base && contrast == other.contrast;
    }

    bool operator!= (const ContentTheme& other) const { return ! operator== (other); }

private:
    /** The background of every face in high contrast. */
    juce::Colour paper() const;

    bool dark;
    juce::Colour base;
    HighContrast contrast;
};

} // namespace VELMOR
