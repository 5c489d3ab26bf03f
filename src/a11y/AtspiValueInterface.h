#pragma once

#include "a11y/AtspiInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

/** org.a11y.atspi.Value: a ranged number (a slider's): minimum, maximum,
    step, the current value (settable unless read-only) and its text.
*/
class AtspiValueInterface final : public AtspiInterface
{
public:
    const char* name() const override { return "org.a11y.atspi.Value"; }
    bool serves (const AtspiNode& node) const override;
    GVariant* call (const AtspiNode&, const std::string&, GVariant*) override { return nullptr; }
    GVariant* property (const AtspiNode& node, const std::string& property) override;
    bool setProperty (const AtspiNode& node, const std::string& property, GVariant* value) override;

    /** The handler's ranged value, or nullptr when it has none. */
    static juce::AccessibilityValueInterface* rangedValueOf (const juce::AccessibilityHandler& handler);
};

} // namespace VELMOR
