/*
 * Offers a control's JUCE actions to assistive programs as a numbered list. One table supplies
 * both the names and the order: actionsOf filters it by what the handler supports, and a position
 * in the result is the index a client passes back. The list is rebuilt for each request, so an
 * index is valid only while the handler's set of actions stays the same.
 */
#include "AtspiActionInterface.h"

namespace VELMOR
{
namespace
{

struct ActionText
{
    juce::AccessibilityActionType type;
    const char* name;
    const char* description;
};

// Reordering these rows renumbers the actions. A control with toggle and showMenu offers toggle as
// 0 and menu as 1, and the shortcut belongs to whichever comes first.
const ActionText actionTexts[]{
    { juce::AccessibilityActionType::press, "click", "Presses the control" },
    { juce::AccessibilityActionType::toggle, "toggle", "Toggles the control" },
    { juce::AccessibilityActionType::showMenu, "menu", "Shows the control's menu" },
};

const ActionText* textOf (juce::AccessibilityActionType type)
{
    for (const auto& text : actionTexts)
        if (text.type == type)
            return &text;

    return nullptr;
}

} // namespace

std::vector<juce::AccessibilityActionType> AtspiActionInterface::actionsOf (const juce::AccessibilityHandler& handler)
{
    std::vector<juce::AccessibilityActionType> offered;

    for (const auto& text : actionTexts)
        if (handler.getActions().contains (text.type))
            offered.push_back (text.type);

    return offered;
}

bool AtspiActionInterface::serves (const AtspiNode& node) const
{
    return ! node.isApplication() && ! actionsOf (*node.handler).empty();
}

GVariant* AtspiActionInterface::call (const AtspiNode& node, const std::string& method, GVariant* parameters)
{
    // The handler is used without a test, so callers must have checked serves first.
    const auto offered = actionsOf (*node.handler);
    const auto shortcut = node.handler->getComponent().getProperties()[shortcutProperty].toString();

    const auto indexed = [&] (int index) -> const ActionText*
    { return index >= 0 && (size_t) index < offered.size() ? textOf (offered[(size_t) index]) : nullptr; };

    if (method == "GetActions")
    {
        GVariantBuilder builder;
        g_variant_builder_init (&builder, G_VARIANT_TYPE ("a(sss)"));

        for (size_t i = 0; i < offered.size(); ++i)
        {
            // Not null here, because actionsOf takes its types from the same table.
            const auto* text = textOf (offered[i]);
            g_variant_builder_add (&builder, "(sss)", text->name, text->description,
                                   i == 0 ? shortcut.toRawUTF8() : "");
        }

        return g_variant_new ("(a(sss))", &builder);
    }

    // Stays -1 when the argument is absent or of another type, which then matches no action.
    gint32 index = -1;

    if (parameters != nullptr && g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(i)")))
        g_variant_get (parameters, "(i)", &index);

    const auto* text = indexed (index);

    if (method == "GetName" || method == "GetLocalizedName")
        return g_variant_new ("(s)", text != nullptr ? text->name : "");

    if (method == "GetDescription")
        return g_variant_new ("(s)", text != nullptr ? text->description : "");

    if (method == "GetKeyBinding")
        return g_variant_new ("(s)", text != nullptr && index == 0 ? shortcut.toRawUTF8() : "");

    // An unknown index replies false without invoking anything; otherwise the reply is the
    // handler's own result.
    if (method == "DoAction")
        return g_variant_new ("(b)", (gboolean) (text != nullptr && node.handler->getActions().invoke (text->type)));

    return nullptr;
}

GVariant* AtspiActionInterface::property (const AtspiNode& node, const std::string& property)
{
    if (property == "NActions")
        return g_variant_new_int32 ((gint32) actionsOf (*node.handler).size());

    return nullptr;
}

} // namespace VELMOR
