/*
 * Answers each pointer query with one round trip to the X server over a connection held from
 * construction to destruction. The result is converted from the server's physical pixels to JUCE's
 * logical ones.
 */
#include "app/X11PointerSource.h"

#include <X11/Xlib.h>

namespace VELMOR
{

struct X11PointerSource::Connection
{
    ::Display* display = nullptr;
};

X11PointerSource::X11PointerSource()
    : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);
}

X11PointerSource::~X11PointerSource()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

std::optional<X11PointerSource::Reading> X11PointerSource::query() const
{
    auto* display = connection->display;

    if (display == nullptr)
        return std::nullopt;

    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;

    // The server also answers False when the pointer is on a different X screen from this root
    // window.
    if (XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask) == False)
        return std::nullopt;

    const auto logical = juce::Desktop::getInstance().getDisplays().physicalToLogical (
        juce::Point<float> (static_cast<float> (rootX), static_cast<float> (rootY)));

    // The mask comes from the same reply as the position, so both describe one moment.
    return Reading{ { juce::roundToInt (logical.x), juce::roundToInt (logical.y) }, (mask & ShiftMask) != 0 };
}

} // namespace VELMOR
