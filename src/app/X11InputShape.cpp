/*
 * Translates a region in logical pixels into an X input shape and sends it only when it differs
 * from the last one. The remembered window, whole flag and region describe the last state given,
 * and apply compares against them before it touches the X connection. That connection opens
 * lazily, and its outcome, good or bad, is kept for the object's lifetime.
 */
#include "app/X11InputShape.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <vector>

namespace VELMOR
{
namespace
{

bool sameRegion (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
{
    // Compares rectangle by rectangle in order. The same area cut up differently counts as
    // changed, which costs only one more request.
    return a.getNumRectangles() == b.getNumRectangles() && std::equal (a.begin(), a.end(), b.begin());
}

} // namespace

struct X11InputShape::Connection
{
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** The connection, opened on first use; null without a display or the extension. */
    ::Display* get()
    {
        if (! opened)
        {
            // Set before the attempt, so a failure is remembered and later calls get null without
            // trying again.
            opened = true;
            display = XOpenDisplay (nullptr);

            int eventBase = 0, errorBase = 0;

            if (display != nullptr && ! XShapeQueryExtension (display, &eventBase, &errorBase))
            {
                XCloseDisplay (display);
                display = nullptr;
            }
        }

        return display;
    }

    ::Display* display = nullptr;
    bool opened = false;
    ::Window window = 0;
    bool whole = true;
    juce::RectangleList<int> region;
};

X11InputShape::X11InputShape()
    : connection (std::make_unique<Connection>())
{
}

X11InputShape::~X11InputShape() = default;

void X11InputShape::apply (juce::ComponentPeer& peer, const juce::RectangleList<int>& region)
{
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
    const auto whole = region.containsRectangle (peer.getComponent().getLocalBounds());
    auto& c = *connection;

    if (window == 0)
        return;

    // Two whole regions match without comparing rectangles, since the shape sent for them is the
    // same.
    if (window == c.window && whole == c.whole && (whole || sameRegion (region, c.region)))
        return;

    // A window that was never shaped already takes input everywhere.
    if (whole && window != c.window)
    {
        c.window = window;
        c.whole = true;
        c.region.clear();
        return;
    }

    auto* display = c.get();

    if (display == nullptr)
        return;

    if (whole)
    {
        // A mask of None removes the input shape, so the window's default region applies again,
        // also after a later resize.
        XShapeCombineMask (display, window, ShapeInput, 0, 0, None, ShapeSet);
    }
    else
    {
        const auto scale = peer.getPlatformScaleFactor();
        std::vector<XRectangle> rectangles;

        for (const auto& r : region)
        {
            // Rounds outwards so that no partly covered pixel is lost. At scale 1.5, x 1 with
            // width 3 spans 1.5 to 6 and becomes x 1 with width 5.
            const auto physical = (r.toDouble() * scale).getSmallestIntegerContainer();
            rectangles.push_back ({ static_cast<short> (physical.getX()), static_cast<short> (physical.getY()),
                                    static_cast<unsigned short> (physical.getWidth()),
                                    static_cast<unsigned short> (physical.getHeight()) });
        }

        XShapeCombineRectangles (display, window, ShapeInput, 0, 0, rectangles.data(),
                                 static_cast<int> (rectangles.size()), ShapeSet, Unsorted);
    }

    // Nothing reads events on this connection, so without the flush the request could stay in
    // Xlib's output buffer.
    XFlush (display);
    c.window = window;
    c.whole = whole;
    c.region = region;
}

} // namespace VELMOR
