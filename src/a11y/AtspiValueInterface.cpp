/*
 * Exposes a JUCE value as AT-SPI properties when it has a valid range. serves(), property() and
 * setProperty() all go through rangedValueOf(), so a value without a range counts as no value at
 * all, whether it is being offered, read or written.
 */
#include "AtspiValueInterface.h"

namespace VELMOR
{

juce::AccessibilityValueInterface* AtspiValueInterface::rangedValueOf (const juce::AccessibilityHandler& handler)
{
    auto* value = handler.getValueInterface();
    return value != nullptr && value->getRange().isValid() ? value : nullptr;
}

bool AtspiValueInterface::serves (const AtspiNode& node) const
{
    return ! node.isApplication() && rangedValueOf (*node.handler) != nullptr;
}

GVariant* AtspiValueInterface::property (const AtspiNode& node, const std::string& property)
{
    auto* value = rangedValueOf (*node.handler);

    if (value == nullptr)
        return nullptr;

    const auto range = value->getRange();

    if (property == "MinimumValue")
        return g_variant_new_double (range.getMinimumValue());
    if (property == "MaximumValue")
        return g_variant_new_double (range.getMaximumValue());
    if (property == "MinimumIncrement")
        return g_variant_new_double (range.getInterval());
    if (property == "CurrentValue")
        return g_variant_new_double (value->getCurrentValue());
    if (property == "Text")
        return g_variant_new_string (value->getCurrentValueAsString().toRawUTF8());

    return nullptr;
}

bool AtspiValueInterface::setProperty (const AtspiNode& node, const std::string& property, GVariant* newValue)
{
    auto* value = rangedValueOf (*node.handler);

    // The null test comes first because the next one uses the pointer, and the type test guards
    // g_variant_get_double(), which accepts only a double.
    if (value == nullptr || value->isReadOnly() || property != "CurrentValue" ||
        ! g_variant_is_of_type (newValue, G_VARIANT_TYPE_DOUBLE))
        return false;

    const auto range = value->getRange();
    // A request outside the range is pulled to the nearest limit and still reports success: with a
    // range of 0 to 10, 12 sets 10.
    value->setValue (juce::jlimit (range.getMinimumValue(), range.getMaximumValue(), g_variant_get_double (newValue)));
    return true;
}

} // namespace VELMOR
