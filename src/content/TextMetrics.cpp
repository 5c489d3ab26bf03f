/*
 * Builds fonts and measures one laid-out line of text through JUCE's glyph arrangement.
 */
#include "TextMetrics.h"

namespace VELMOR
{

juce::Font TextMetrics::font (float height, int styleFlags)
{
    return juce::Font (height, styleFlags);
}

float TextMetrics::textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // A count of -1 takes in every glyph, and true counts spaces too.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

} // namespace VELMOR
