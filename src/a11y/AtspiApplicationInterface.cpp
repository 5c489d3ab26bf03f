/*
 * Answers from fixed texts and JUCE's system information, except for the id, which a client may
 * write and later read back.
 */
#include "AtspiApplicationInterface.h"

namespace VELMOR
{

GVariant* AtspiApplicationInterface::call (const AtspiNode&, const std::string& method, GVariant*)
{
    if (method == "GetLocale")
        return g_variant_new ("(s)", juce::SystemStats::getDisplayLanguage().replaceCharacter ('-', '_').toRawUTF8());

    return nullptr;
}

GVariant* AtspiApplicationInterface::property (const AtspiNode&, const std::string& property)
{
    if (property == "ToolkitName")
        return g_variant_new_string ("JUCE");

    // Keeps what follows " v", so "JUCE vX.Y.Z" is reported as "X.Y.Z".
    if (property == "Version")
        return g_variant_new_string (
            juce::SystemStats::getJUCEVersion().fromFirstOccurrenceOf (" v", false, false).toRawUTF8());

    if (property == "AtspiVersion")
        return g_variant_new_string ("2.1");

    if (property == "Id")
        return g_variant_new_int32 (id);

    return nullptr;
}

bool AtspiApplicationInterface::setProperty (const AtspiNode&, const std::string& property, GVariant* value)
{
    // The type is tested first because g_variant_get_int32 accepts nothing else. A false result
    // tells the caller to reply with an error.
    if (property != "Id" || ! g_variant_is_of_type (value, G_VARIANT_TYPE_INT32))
        return false;

    id = g_variant_get_int32 (value);
    return true;
}

} // namespace VELMOR
