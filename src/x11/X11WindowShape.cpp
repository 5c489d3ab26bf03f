/*
 * Turns a region into X SHAPE requests and skips those that would change nothing. Both public
 * calls reduce their argument to a whole-window flag plus physical rectangles and pass it to one
 * shared setter, which compares it with the record kept for that shape kind. Only a real change
 * reaches the server, and the record is updated once the request has been sent.
 */
#include "x11/X11WindowShape.h"

#include "x11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <vector>

namespace VELMOR
{
namespace
{

// Compares rectangle by rectangle in list order, so the same area split differently counts as a
// change and is merely sent again.
bool sameRegion (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
{
    return a.getNumRectangles() == b.getNumRectangles() && std::equal (a.begin(), a.end(), b.begin());
}

/** What one of a window's shapes was last set to. */
struct ShapeState
{
    ::Window window = 0;
    bool whole = true;
    juce::RectangleList<int> region; ///< physical pixels
};

} // namespace

struct X11WindowShape::Connection
{
    /** The connection; null without a display or the extension (asked about on first use). */
    ::Display* get()
    {
        auto* display = x.get();

        // The answer is cached only once a display exists; until then each call tries again.
        if (display != nullptr && ! checked)
        {
            checked = true;
            int eventBase = 0, errorBase = 0;
            hasShapes = XShapeQueryExtension (display, &eventBase, &errorBase);
        }

        return hasShapes ? display : nullptr;
    }

    /** Sets one shape kind (ShapeInput or ShapeBounding) of a window, unless
        it already is what is asked.
    */
    void set (int kind, ShapeState& last, ::Window window, bool whole, const juce::RectangleList<int>& region)
    {
        if (window == 0)
            return;

        if (window == last.window && whole == last.whole && (whole || sameRegion (region, last.region)))
            return;

        // A window that was never shaped already has its whole shapes.
        if (whole && window != last.window)
        {
            // Only the record changes here, so a window that stays whole causes no extension
            // query.
            last = { window, true, {} };
            return;
        }

        auto* display = get();

        // The record stays as it was, so the same shape is tried again on the next call.
        if (display == nullptr)
            return;

        if (whole)
        {
            // A mask of None removes the client's shape and brings back the default one.
            XShapeCombineMask (display, window, kind, 0, 0, None, ShapeSet);
        }
        else
        {
            std::vector<XRectangle> rectangles;
            rectangles.reserve (static_cast<size_t> (region.getNumRectangles()));

            for (const auto& r : region)
                rectangles.push_back ({ static_cast<short> (r.getX()), static_cast<short> (r.getY()),
                                        static_cast<unsigned short> (r.getWidth()),
                                        static_cast<unsigned short> (r.getHeight()) });

            // An empty list is valid and leaves an empty shape: for input, every click falls
            // through.
            XShapeCombineRectangles (display, window, kind, 0, 0, rectangles.data(),
                                     static_cast<int> (rectangles.size()), ShapeSet, Unsorted);
        }

        // Xlib buffers requests; without the flush the shape could wait for later traffic.
        XFlush (display);
        last = { window, whole, whole ? juce::RectangleList<int>{} : region };
    }

    explicit Connection (X11Connection& shared)
        : x (shared)
    {
    }

    X11Connection& x;
    bool checked = false;
    bool hasShapes = false;
    ShapeState input, bounding;
};

X11WindowShape::X11WindowShape (X11Connection& requests)
    : connection (std::make_unique<Connection> (requests))
{
}

X11WindowShape::~X11WindowShape() = default;

void X11WindowShape::applyInput (juce::ComponentPeer& peer, const juce::RectangleList<int>& region)
{
    const auto whole = region.containsRectangle (peer.getComponent().getLocalBounds());
    const auto scale = peer.getPlatformScaleFactor();
    juce::RectangleList<int> physical;

    // Scaled edges round outwards so no partly covered pixel is lost: at scale 1.5, x 1 with width
    // 3 spans 1.5 to 6 and becomes 1 to 6.
    if (! whole)
        for (const auto& r : region)
            physical.addWithoutMerging ((r.toDouble() * scale).getSmallestIntegerContainer());

    connection->set (ShapeInput, connection->input, X11Connection::windowOf (peer), whole, physical);
}

void X11WindowShape::applyBounding (juce::ComponentPeer& peer,
                                    const std::optional<juce::RectangleList<int>>& physicalRegion)
{
    // No value means whole, whereas a present but empty list cuts away everything.
    connection->set (ShapeBounding, connection->bounding, X11Connection::windowOf (peer), ! physicalRegion.has_value(),
                     physicalRegion.value_or (juce::RectangleList<int>{}));
}

} // namespace VELMOR
