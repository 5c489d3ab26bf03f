#pragma once

#include "a11y/AtspiAccessibleInterface.h"

namespace VELMOR
{

/** org.a11y.atspi.Cache at "/org/a11y/atspi/cache": every object of the
    application in one answer (GetItems), for clients that read a tree in
    bulk: its reference, application, parent, index, child count,
    interfaces, name, role, description and states.
*/
class AtspiCacheInterface final : public AtspiInterface
{
public:
    static constexpr const char* path = "/org/a11y/atspi/cache";

    AtspiCacheInterface (AtspiObjectPaths& pathsToUse, AtspiAccessibleInterface& accessibleToUse,
                         std::function<std::vector<std::string> (const AtspiNode&)> interfacesOfNode);

    const char* name() const override { return "org.a11y.atspi.Cache"; }
    bool serves (const AtspiNode& node) const override { return node.isApplication(); }
    GVariant* call (const AtspiNode& node, const std::string& method, GVariant* parameters) override;
    GVariant* property (const AtspiNode&, const std::string&) override { return nullptr; }

private:
    void addItems (GVariantBuilder& builder, const AtspiNode& node);

    AtspiObjectPaths& paths;
    AtspiAccessibleInterface& accessible;
    std::function<std::vector<std::string> (const AtspiNode&)> interfacesOf;
};

} // namespace VELMOR
