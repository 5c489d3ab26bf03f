#pragma once

#include "a11y/AtspiInterface.h"
#include "a11y/AtspiObjectPaths.h"

#include <functional>
#include <vector>

namespace VELMOR
{

/** org.a11y.atspi.Accessible: every object's name, description, role,
    states, parent and children. The application's name is its own; a
    handler's name is its title.
*/
class AtspiAccessibleInterface final : public AtspiInterface
{
public:
    AtspiAccessibleInterface (AtspiObjectPaths& pathsToUse, juce::String applicationNameToUse,
                              std::function<std::vector<std::string> (const AtspiNode&)> interfacesOfNode);

    const char* name() const override { return "org.a11y.atspi.Accessible"; }
    bool serves (const AtspiNode&) const override { return true; }
    GVariant* call (const AtspiNode& node, const std::string& method, GVariant* parameters) override;
    GVariant* property (const AtspiNode& node, const std::string& property) override;

    /** The name a screen reader reads for the node. */
    juce::String nameOf (const AtspiNode& node) const;

    /** The node's description. */
    static juce::String descriptionOf (const AtspiNode& node);

private:
    GVariant* childrenReferences (const AtspiNode& node);

    AtspiObjectPaths& paths;
    juce::String applicationName;
    std::function<std::vector<std::string> (const AtspiNode&)> interfacesOf;
};

} // namespace VELMOR
