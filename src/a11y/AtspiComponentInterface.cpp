/*
 * Answers where objects are by turning JUCE's logical screen bounds into physical pixels and
 * subtracting the origin of the requested coordinate type. Hit testing goes the other way: the
 * origin is added to the client's point and the sum is made logical again, because JUCE looks up
 * children in logical screen coordinates. Both directions share originOf and so must agree on it.
 */
#include "AtspiComponentInterface.h"

#include "a11y/AtspiRoles.h"

namespace VELMOR
{
namespace
{

juce::Rectangle<int> physical (juce::Rectangle<int> logical)
{
    return juce::Desktop::getInstance().getDisplays().logicalToPhysical (logical);
}

/** The physical screen position a coordinate type counts from. */
juce::Point<int> originOf (const juce::AccessibilityHandler& handler, guint32 coordinateType)
{
    const auto& component = handler.getComponent();

    if (coordinateType == AtspiComponentInterface::window)
        if (auto* top = component.getTopLevelComponent())
            return physical (top->getScreenBounds()).getPosition();

    if (coordinateType == AtspiComponentInterface::parent)
        if (auto* parent = handler.getParent())
            return physical (parent->getComponent().getScreenBounds()).getPosition();

    // Screen coordinates end here, as do unknown types and a handler without a parent: they count
    // from (0, 0).
    return {};
}

} // namespace

AtspiComponentInterface::AtspiComponentInterface (AtspiObjectPaths& pathsToUse)
    : paths (pathsToUse)
{
}

juce::Rectangle<int> AtspiComponentInterface::extentsOf (const juce::AccessibilityHandler& handler,
                                                         guint32 coordinateType)
{
    // Both rectangles are made physical before the subtraction. On a single display at scale 2, a
    // window at logical (100, 50) and a button at (110, 70) sized 30 by 10 give (220, 140) minus
    // (200, 100): position (20, 40), size 60 by 20.
    const auto bounds = physical (handler.getComponent().getScreenBounds());
    return bounds - originOf (handler, coordinateType);
}

juce::Point<int> AtspiComponentInterface::logicalScreenPoint (const juce::AccessibilityHandler& handler,
                                                              juce::Point<int> point, guint32 coordinateType)
{
    // The inverse of extentsOf: in that example, window point (20, 40) becomes physical (220, 140)
    // and then logical (110, 70).
    const auto physicalPoint = point + originOf (handler, coordinateType);
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (physicalPoint);
}

GVariant* AtspiComponentInterface::call (const AtspiNode& node, const std::string& method, GVariant* parameters)
{
    // Needs a node that serves accepts: the application's node is refused there, and every method
    // below relies on the handler.
    auto& handler = *node.handler;

    if (method == "Contains")
    {
        gint32 x = 0, y = 0;
        guint32 type = 0;
        g_variant_get (parameters, "(iiu)", &x, &y, &type);
        // The right and bottom edges lie outside: an object at x 20 with width 60 contains 20 to
        // 79.
        return g_variant_new ("(b)", (gboolean) extentsOf (handler, type).contains (x, y));
    }

    if (method == "GetAccessibleAtPoint")
    {
        gint32 x = 0, y = 0;
        guint32 type = 0;
        g_variant_get (parameters, "(iiu)", &x, &y, &type);
        auto* found = handler.getChildAt (logicalScreenPoint (handler, { x, y }, type));
        auto* reference = found != nullptr ? paths.reference (AtspiNode{ found }) : paths.nullReference();
        // The reference is already a complete (so) value, so it is wrapped in a tuple of one to
        // form the reply.
        return g_variant_new_tuple (&reference, 1);
    }

    if (method == "GetExtents")
    {
        guint32 type = 0;
        g_variant_get (parameters, "(u)", &type);
        const auto r = extentsOf (handler, type);
        return g_variant_new ("((iiii))", r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    if (method == "GetPosition")
    {
        guint32 type = 0;
        g_variant_get (parameters, "(u)", &type);
        const auto r = extentsOf (handler, type);
        return g_variant_new ("(ii)", r.getX(), r.getY());
    }

    if (method == "GetSize")
    {
        // The size is the same for each coordinate type, so the one that needs no origin is used.
        const auto r = extentsOf (handler, screen);
        return g_variant_new ("(ii)", r.getWidth(), r.getHeight());
    }

    if (method == "GetLayer")
    {
        const bool isWindow = AtspiRoles::roleOf (node) == AtspiRoles::frame;
        return g_variant_new ("(u)", (guint32) (isWindow ? 7 : 3));
    }

    if (method == "GetMDIZOrder")
        return g_variant_new ("(n)", (gint16) 0);

    if (method == "GrabFocus")
    {
        handler.grabFocus();
        // Reports whether this handler itself holds the focus after the request; focus on a child
        // does not count.
        return g_variant_new ("(b)", (gboolean) handler.hasFocus (false));
    }

    if (method == "GetAlpha")
        return g_variant_new ("(d)", (double) handler.getComponent().getAlpha());

    // Requests to move, resize or scroll are answered with false and change nothing; nullptr is
    // left for method names not handled here.
    if (method == "SetExtents" || method == "SetPosition" || method == "SetSize" || method == "ScrollTo" ||
        method == "ScrollToPoint")
        return g_variant_new ("(b)", FALSE);

    return nullptr;
}

} // namespace VELMOR
