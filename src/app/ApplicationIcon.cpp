/*
 * Parses the icon's SVG text and draws it into a square image, parsing anew on each render() call.
 */
#include "app/ApplicationIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

extern const char* const applicationIconSvg;

juce::String ApplicationIcon::svg()
{
    return juce::String::fromUTF8 (applicationIconSvg);
}

juce::Image ApplicationIcon::render (int size)
{
    const auto xml = juce::XmlDocument::parse (svg());

    // Text that is not XML and a side of zero or less both end in a null image, before the XML is
    // dereferenced.
    if (xml == nullptr || size <= 0)
        return {};

    const auto drawable = juce::Drawable::createFromSVG (*xml);

    if (drawable == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawable->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, (float) size, (float) size),
                          juce::RectanglePlacement::centred, 1.0f);
    return image;
}

} // namespace VELMOR
