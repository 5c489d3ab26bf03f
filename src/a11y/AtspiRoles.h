#pragma once

#include "a11y/AtspiNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

/** AT-SPI's roles (the numbers of AtspiRole) for JUCE's: a window is a
    frame, a group a panel, a button that toggles a toggle button, a tick box
    (juce::ToggleButton) a check box, a label or static text a label.
*/
class AtspiRoles final
{
public:
    enum Role : juce::uint32
    {
        alert = 2,
        checkBox = 7,
        comboBox = 11,
        dialog = 16,
        frame = 23,
        image = 27,
        label = 29,
        list = 31,
        listItem = 32,
        menu = 33,
        menuBar = 34,
        menuItem = 35,
        panel = 39,
        popupMenu = 41,
        progressBar = 42,
        pushButton = 43,
        radioButton = 44,
        scrollBar = 48,
        slider = 51,
        table = 55,
        tableCell = 56,
        tableColumnHeader = 57,
        text = 61,
        toggleButton = 62,
        toolTip = 64,
        tree = 65,
        unknown = 67,
        window = 69,
        application = 75,
        link = 88,
        tableRow = 90,
        treeItem = 91,
    };

    /** The role of a JUCE role with the handler's current state (a button
        that can be checked is a toggle button).
    */
    static Role roleFor (juce::AccessibilityRole role, const juce::AccessibleState& state);

    /** The role of a node: application for the application. */
    static Role roleOf (const AtspiNode& node);

    /** The role's name as AT-SPI spells it ("push button"). */
    static const char* nameOf (Role role);
};

} // namespace VELMOR
