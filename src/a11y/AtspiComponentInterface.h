#pragma once

#include "a11y/AtspiInterface.h"
#include "a11y/AtspiObjectPaths.h"

namespace VELMOR
{

/** org.a11y.atspi.Component: where each object is, in physical pixels of
    the screen or of its window, which object lies under a point, and the
    keyboard focus taken on request.
*/
class AtspiComponentInterface final : public AtspiInterface
{
public:
    explicit AtspiComponentInterface (AtspiObjectPaths& pathsToUse);

    const char* name() const override { return "org.a11y.atspi.Component"; }
    bool serves (const AtspiNode& node) const override { return ! node.isApplication(); }
    GVariant* call (const AtspiNode& node, const std::string& method, GVariant* parameters) override;
    GVariant* property (const AtspiNode&, const std::string&) override { return nullptr; }

    /** AT-SPI's coordinate types. */
    enum CoordinateType : guint32
    {
        screen = 0,
        window = 1,
        parent = 2
    };

    /** A handler's bounds in physical pixels, relative to the screen, its
        window or its parent.
    */
    static juce::Rectangle<int> extentsOf (const juce::AccessibilityHandler& handler, guint32 coordinateType);

    /** A point given in a coordinate type, as a logical screen point. */
    static juce::Point<int> logicalScreenPoint (const juce::AccessibilityHandler& handler, juce::Point<int> point,
                                                guint32 coordinateType);

private:
    AtspiObjectPaths& paths;
};

} // namespace VELMOR
