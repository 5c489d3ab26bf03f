#pragma once

#include "persistence/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

/** The content's colours: a dark or a light set of fixed greys, and the tints
    of the user's base colour (outlines, slider thumbs, ticks, the ghost's
    frame and label). Two settings decide them all, darkTheme and baseColour.
*/
class ContentTheme final
{
public:
    explicit ContentTheme (const Settings& settings);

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

    /** The focus ring: the base colour, or the text colour where the base
        colour would hardly show on the panel (white on the light theme).
    */
    juce::Colour focusRing() const;

    /** The ghost's frame: the base colour with its alpha multiplied by
        frameAlpha (at most opaque).
    */
    juce::Colour ghostFrame (float frameAlpha) const;

    /** The ghost's label: the base colour itself. */
    juce::Colour ghostLabel() const;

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

    bool operator== (const ContentTheme& other) const { return dark == other.dark && base == other.base; }
    bool operator!= (const ContentTheme& other) const { return ! operator== (other); }

private:
    bool dark;
    juce::Colour base;
};

} // namespace VELMOR
