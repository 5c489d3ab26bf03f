#pragma once

#include "a11y/AtspiInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace VELMOR
{

/** org.a11y.atspi.Action: the handler's actions ("click" for a press,
    "toggle", "menu"), each with its key binding. A component names its
    keyboard shortcut in its "keyboardShortcut" property (GTK's accelerator
    text: "7", "plus", "<Control>p"); it is the first action's binding.
*/
class AtspiActionInterface final : public AtspiInterface
{
public:
    const char* name() const override { return "org.a11y.atspi.Action"; }
    bool serves (const AtspiNode& node) const override;
    GVariant* call (const AtspiNode& node, const std::string& method, GVariant* parameters) override;
    GVariant* property (const AtspiNode& node, const std::string& property) override;

    /** The component property that names a control's keyboard shortcut. */
    static constexpr const char* shortcutProperty = "keyboardShortcut";

    /** The handler's actions in the order they are offered. */
    static std::vector<juce::AccessibilityActionType> actionsOf (const juce::AccessibilityHandler& handler);
};

} // namespace VELMOR
