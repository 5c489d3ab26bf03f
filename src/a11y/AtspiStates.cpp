/*
 * Turns what JUCE reports about one node into a bit set for AT-SPI clients. of() starts from an
 * empty set and gathers bits from the component, the handler's current state and the node's role;
 * toVariant() then packs the result for the bus. add() and contains() share one bit layout, and
 * nothing is kept between calls, so each set is a fresh snapshot.
 */
#include "AtspiStates.h"

#include "a11y/AtspiRoles.h"

#include <gio/gio.h>

namespace VELMOR
{

// The quotient picks the word and the remainder the bit: checkable (41) lands in word 1, bit 9,
// while focused (12) stays in word 0. A state of 64 or more would index past the two words.
void AtspiStates::add (Set& set, State state) noexcept
{
    set[state / 32] |= 1u << (state % 32);
}

bool AtspiStates::contains (const Set& set, State state) noexcept
{
    return (set[state / 32] & (1u << (state % 32))) != 0;
}

AtspiStates::Set AtspiStates::of (const AtspiNode& node)
{
    Set set{};

    // An application node leaves with an empty set before the handler is dereferenced below.
    if (node.isApplication())
        return set;

    const auto& handler = *node.handler;
    const auto& component = handler.getComponent();
    const auto state = handler.getCurrentState();

    if (component.isEnabled())
    {
        add (set, enabled);
        add (set, sensitive);
    }

    if (component.isVisible())
        add (set, visible);

    // JUCE's isShowing() also needs the parents to be visible, so a child of a hidden panel can be
    // visible without being showing.
    if (component.isShowing() && ! state.isAccessibleOffscreen())
        add (set, showing);

    if (state.isFocusable())
        add (set, focusable);
    if (state.isFocused() || handler.hasFocus (false))
        add (set, focused);
    if (state.isCheckable())
        add (set, checkable);
    if (state.isChecked())
        add (set, checked);
    if (state.isExpandable())
        add (set, expandable);
    if (state.isExpanded())
        add (set, expanded);
    if (state.isCollapsed())
        add (set, collapsed);
    if (state.isSelectable())
        add (set, selectable);
    if (state.isSelected())
        add (set, selected);
    if (state.isMultiSelectable())
        add (set, multiSelectable);

    if (auto* window = dynamic_cast<const juce::TopLevelWindow*> (&component);
        window != nullptr && window->isActiveWindow())
        add (set, active);

    const auto role = AtspiRoles::roleOf (node);

    if (role == AtspiRoles::slider)
        add (set, horizontal);

    if (role == AtspiRoles::label || role == AtspiRoles::text)
    {
        add (set, singleLine);
        const auto* text = handler.getTextInterface();
        const auto* value = handler.getValueInterface();
        // A text interface decides alone when there is one; otherwise the value interface does,
        // and a node with neither is read-only. Exactly one of the two bits is set.
        const bool readsOnly = text != nullptr ? text->isReadOnly() : (value == nullptr || value->isReadOnly());
        add (set, readsOnly ? readOnly : editable);
    }

    return set;
}

// Returns a floating reference, with the low word (states 0 to 31) first.
GVariant* AtspiStates::toVariant (const Set& set)
{
    GVariantBuilder builder;
    g_variant_builder_init (&builder, G_VARIANT_TYPE ("au"));
    g_variant_builder_add (&builder, "u", set[0]);
    g_variant_builder_add (&builder, "u", set[1]);
    return g_variant_builder_end (&builder);
}

const char* AtspiStates::nameOf (State state)
{
    switch (state)
    {
        case active:
            return "active";
        case checked:
            return "checked";
        case collapsed:
            return "collapsed";
        case defunct:
            return "defunct";
        case editable:
            return "editable";
        case enabled:
            return "enabled";
        case expandable:
            return "expandable";
        case expanded:
            return "expanded";
        case focusable:
            return "focusable";
        case focused:
            return "focused";
        case horizontal:
            return "horizontal";
        case multiSelectable:
            return "multiselectable";
        case selectable:
            return "selectable";
        case selected:
            return "selected";
        case sensitive:
            return "sensitive";
        case showing:
            return "showing";
        case singleLine:
            return "single-line";
        case visible:
            return "visible";
        case checkable:
            return "checkable";
        case readOnly:
            return "read-only";
    }

    return "invalid";
}

} // namespace VELMOR
