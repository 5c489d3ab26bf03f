/*
 * Turns one node's JUCE accessibility handler into the GVariant replies of method calls and
 * property reads. The application's root has no handler to ask, so the code tests for it before
 * using one. References to other objects come from the shared path table, and the list of
 * interfaces from the callback given at construction. An unknown method or property yields null,
 * which the caller has to turn into a D-Bus error.
 */
#include "AtspiAccessibleInterface.h"

#include "a11y/AtspiRoles.h"
#include "a11y/AtspiStates.h"
#include "a11y/AtspiTextInterface.h"

namespace VELMOR
{

AtspiAccessibleInterface::AtspiAccessibleInterface (
    AtspiObjectPaths& pathsToUse, juce::String applicationNameToUse,
    std::function<std::vector<std::string> (const AtspiNode&)> interfacesOfNode)
    : paths (pathsToUse)
    , applicationName (std::move (applicationNameToUse))
    , interfacesOf (std::move (interfacesOfNode))
{
}

// Tries the sources in a fixed order, and the first that applies wins. A label with the title
// "Total" and the text "42" is named "Total"; without the title it is named "42".
juce::String AtspiAccessibleInterface::nameOf (const AtspiNode& node) const
{
    if (node.isApplication())
        return applicationName;

    // Without a title of its own, a label is known by its text, any other
    // control by its component's name.
    if (const auto title = node.handler->getTitle(); title.isNotEmpty())
        return title;

    const auto role = node.handler->getRole();

    if (role == juce::AccessibilityRole::label || role == juce::AccessibilityRole::staticText)
        return AtspiTextInterface::textOf (*node.handler);

    return node.handler->getComponent().getName();
}

juce::String AtspiAccessibleInterface::descriptionOf (const AtspiNode& node)
{
    return node.isApplication() ? juce::String() : node.handler->getDescription();
}

GVariant* AtspiAccessibleInterface::childrenReferences (const AtspiNode& node)
{
    GVariantBuilder builder;
    // The element type is given up front so that a node without children still yields a valid
    // empty array.
    g_variant_builder_init (&builder, G_VARIANT_TYPE ("a(so)"));

    for (auto* child : AtspiObjectPaths::childrenOf (node))
        g_variant_builder_add_value (&builder, paths.reference (AtspiNode{ child }));

    return g_variant_builder_end (&builder);
}

GVariant* AtspiAccessibleInterface::call (const AtspiNode& node, const std::string& method, GVariant* parameters)
{
    if (method == "GetChildAtIndex")
    {
        gint32 index = 0;
        g_variant_get (parameters, "(i)", &index);
        const auto children = AtspiObjectPaths::childrenOf (node);
        // An index out of range is answered with the null reference, not with an error. With three
        // children, 2 gives the last one, while 3 and -1 give the null reference.
        auto* reference = index >= 0 && (size_t) index < children.size()
                              ? paths.reference (AtspiNode{ children[(size_t) index] })
                              : paths.nullReference();
        // A D-Bus method reply must be a tuple, even around a single value.
        return g_variant_new_tuple (&reference, 1);
    }

    if (method == "GetChildren")
    {
        auto* children = childrenReferences (node);
        return g_variant_new_tuple (&children, 1);
    }

    if (method == "GetIndexInParent")
        return g_variant_new ("(i)", AtspiObjectPaths::indexInParent (node));

    // An empty array has no element to take its type from, so the type is spelled out.
    if (method == "GetRelationSet")
        return g_variant_new ("(@a(ua(so)))", g_variant_new_array (G_VARIANT_TYPE ("(ua(so))"), nullptr, 0));

    if (method == "GetRole")
        return g_variant_new ("(u)", (guint32) AtspiRoles::roleOf (node));

    if (method == "GetRoleName" || method == "GetLocalizedRoleName")
        return g_variant_new ("(s)", AtspiRoles::nameOf (AtspiRoles::roleOf (node)));

    if (method == "GetState")
    {
        auto* states = AtspiStates::toVariant (AtspiStates::of (node));
        return g_variant_new_tuple (&states, 1);
    }

    if (method == "GetAttributes")
    {
        GVariantBuilder builder;
        g_variant_builder_init (&builder, G_VARIANT_TYPE ("a{ss}"));
        g_variant_builder_add (&builder, "{ss}", "toolkit", "JUCE");
        // Passing the builder to g_variant_new also ends it, so no separate end call may follow.
        return g_variant_new ("(a{ss})", &builder);
    }

    if (method == "GetApplication")
    {
        auto* application = paths.reference (AtspiNode{});
        return g_variant_new_tuple (&application, 1);
    }

    if (method == "GetInterfaces")
    {
        GVariantBuilder builder;
        g_variant_builder_init (&builder, G_VARIANT_TYPE ("as"));

        for (const auto& interface : interfacesOf (node))
            g_variant_builder_add (&builder, "s", interface.c_str());

        return g_variant_new ("(as)", &builder);
    }

    return nullptr;
}

// Values are returned bare here, without the tuple that method replies need.
GVariant* AtspiAccessibleInterface::property (const AtspiNode& node, const std::string& property)
{
    if (property == "Name")
        return g_variant_new_string (nameOf (node).toRawUTF8());

    if (property == "Description")
        return g_variant_new_string (descriptionOf (node).toRawUTF8());

    // The temporary string lives until the end of the whole expression, and GLib copies the text
    // before that.
    if (property == "HelpText")
        return g_variant_new_string (node.isApplication() ? "" : node.handler->getHelp().toRawUTF8());

    if (property == "Parent")
    {
        if (node.isApplication())
            return paths.desktopReference();

        return paths.reference (AtspiObjectPaths::parentOf (node));
    }

    if (property == "ChildCount")
        return g_variant_new_int32 ((gint32) AtspiObjectPaths::childrenOf (node).size());

    // The language tag takes the form of a POSIX locale: "en-US" becomes "en_US".
    if (property == "Locale")
        return g_variant_new_string (juce::SystemStats::getDisplayLanguage().replaceCharacter ('-', '_').toRawUTF8());

    if (property == "AccessibleId")
        return g_variant_new_string (node.isApplication() ? ""
                                                          : node.handler->getComponent().getComponentID().toRawUTF8());

    return nullptr;
}

} // namespace VELMOR
