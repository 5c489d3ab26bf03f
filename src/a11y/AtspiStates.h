#pragma once

#include "a11y/AtspiNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gio/gio.h>

#include <array>

namespace VELMOR
{

/** The AT-SPI state set of a node (AtspiStateType bits in two 32-bit words),
    read from the handler's state and its component: enabled and sensitive,
    visible and showing, focusable and focused, checkable and checked,
    expandable, expanded or collapsed, selectable and selected, an active
    window, read-only or editable text, a horizontal slider.
*/
class AtspiStates final
{
public:
    enum State : juce::uint32
    {
        active = 1,
        checked = 4,
        collapsed = 5,
        defunct = 6,
        editable = 7,
        enabled = 8,
        expandable = 9,
        expanded = 10,
        focusable = 11,
        focused = 12,
        horizontal = 14,
        multiSelectable = 18,
        selectable = 22,
        selected = 23,
        sensitive = 24,
        showing = 25,
        singleLine = 26,
        visible = 30,
        checkable = 41,
        readOnly = 43,
    };

    using Set = std::array<juce::uint32, 2>;

    static Set of (const AtspiNode& node);

    static bool contains (const Set& set, State state) noexcept;

    /** The set as D-Bus sends it: "au". */
    static GVariant* toVariant (const Set& set);

    /** AT-SPI's name of a state, as state-changed events carry it ("focused"). */
    static const char* nameOf (State state);

private:
    static void add (Set& set, State state) noexcept;
};

} // namespace VELMOR
