/*
 * Answers GetItems by walking the tree depth first from the application's node and appending one
 * tuple per object to a single array. The interface lists come from the callback given at
 * construction, the names from the accessible interface, so both must outlive this object's calls.
 */
#include "AtspiCacheInterface.h"

#include "a11y/AtspiRoles.h"
#include "a11y/AtspiStates.h"

namespace VELMOR
{

AtspiCacheInterface::AtspiCacheInterface (AtspiObjectPaths& pathsToUse, AtspiAccessibleInterface& accessibleToUse,
                                          std::function<std::vector<std::string> (const AtspiNode&)> interfacesOfNode)
    : paths (pathsToUse)
    , accessible (accessibleToUse)
    , interfacesOf (std::move (interfacesOfNode))
{
}

void AtspiCacheInterface::addItems (GVariantBuilder& builder, const AtspiNode& node)
{
    const auto children = AtspiObjectPaths::childrenOf (node);

    GVariantBuilder interfaces;
    g_variant_builder_init (&interfaces, G_VARIANT_TYPE ("as"));
    for (const auto& interface : interfacesOf (node))
        g_variant_builder_add (&interfaces, "s", interface.c_str());

    // The application has no parent among the handlers; its parent is the desktop.
    auto* parent =
        node.isApplication() ? paths.desktopReference() : paths.reference (AtspiObjectPaths::parentOf (node));

    // Field order and types must match the array type in call. Each @ takes a finished GVariant
    // and its floating reference, while strings are copied, so the temporaries behind toRawUTF8
    // need only last this statement.
    g_variant_builder_add (
        &builder, "(@(so)@(so)@(so)ii@assus@au)", paths.reference (node), paths.reference (AtspiNode{}), parent,
        AtspiObjectPaths::indexInParent (node), (gint32) children.size(), g_variant_builder_end (&interfaces),
        accessible.nameOf (node).toRawUTF8(), (guint32) AtspiRoles::roleOf (node),
        AtspiAccessibleInterface::descriptionOf (node).toRawUTF8(), AtspiStates::toVariant (AtspiStates::of (node)));

    for (auto* child : children)
        addItems (builder, AtspiNode{ child });
}

GVariant* AtspiCacheInterface::call (const AtspiNode&, const std::string& method, GVariant*)
{
    if (method != "GetItems")
        return nullptr;

    GVariantBuilder builder;
    g_variant_builder_init (&builder, G_VARIANT_TYPE ("a((so)(so)(so)iiassusau)"));
    addItems (builder, AtspiNode{});
    // Building the tuple ends the builder, so it needs no clearing.
    return g_variant_new ("(a((so)(so)(so)iiassusau))", &builder);
}

} // namespace VELMOR
