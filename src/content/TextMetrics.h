#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VELMOR
{

/** Builds fonts from a height and a style and measures text with them, in one
    place, so every font of the program is made and measured the same way.
*/
class TextMetrics
{
public:
    /** A font of the given height in logical pixels and style flags
        (`juce::Font::plain`, `juce::Font::bold`...).
    */
    static juce::Font font (float height, int styleFlags);

    /** The width of the laid-out glyphs of a single line of text. */
    static float textWidth (const juce::Font& font, const juce::String& text);
};

} // namespace VELMOR
