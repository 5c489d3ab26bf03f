#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VELMOR
{

/** The application's icon, drawn from the project's SVG: the same picture
    for the window, the menu entry and the package.
*/
class ApplicationIcon
{
public:
    /** The SVG text of the icon. */
    static juce::String svg();

    /** The icon drawn into a square ARGB image of the given side (transparent
        around the picture); a null image when the SVG cannot be read.
    */
    static juce::Image render (int size);

private:
    ApplicationIcon() = delete;
};

} // namespace VELMOR
