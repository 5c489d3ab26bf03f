/*
 * Maps JUCE accessibility roles to AT-SPI role numbers and those numbers to their spoken names.
 * roleOf is the entry for a live node: it settles the application and the toggle buttons that are
 * not tick boxes, then passes the rest to roleFor, which needs only a role and a state. nameOf
 * works on the result of either.
 */
#include "AtspiRoles.h"

#include <utility>

namespace VELMOR
{

namespace
{

using R = juce::AccessibilityRole;

/** JUCE's roles with an AT-SPI role of their own; any other (a button, which
    depends on its state, an ignored or unknown role) is told apart below.
*/
const std::pair<R, AtspiRoles::Role> rolesOfJuce[]{
    { R::toggleButton, AtspiRoles::checkBox },
    { R::radioButton, AtspiRoles::radioButton },
    { R::comboBox, AtspiRoles::comboBox },
    { R::image, AtspiRoles::image },
    { R::slider, AtspiRoles::slider },
    { R::label, AtspiRoles::label },
    { R::staticText, AtspiRoles::label },
    { R::editableText, AtspiRoles::text },
    { R::menuItem, AtspiRoles::menuItem },
    { R::menuBar, AtspiRoles::menuBar },
    { R::popupMenu, AtspiRoles::popupMenu },
    { R::table, AtspiRoles::table },
    { R::tableHeader, AtspiRoles::tableColumnHeader },
    { R::column, AtspiRoles::tableColumnHeader },
    { R::row, AtspiRoles::tableRow },
    { R::cell, AtspiRoles::tableCell },
    { R::hyperlink, AtspiRoles::link },
    { R::list, AtspiRoles::list },
    { R::listItem, AtspiRoles::listItem },
    { R::tree, AtspiRoles::tree },
    { R::treeItem, AtspiRoles::treeItem },
    { R::progressBar, AtspiRoles::progressBar },
    { R::group, AtspiRoles::panel },
    { R::dialogWindow, AtspiRoles::dialog },
    { R::window, AtspiRoles::frame },
    { R::scrollBar, AtspiRoles::scrollBar },
    { R::tooltip, AtspiRoles::toolTip },
    { R::splashScreen, AtspiRoles::window },
};

} // namespace

// Sees no component, so it cannot tell a tick box from another button that toggles:
// R::toggleButton always becomes checkBox here. Code that has a node should go through roleOf,
// which makes that distinction.
AtspiRoles::Role AtspiRoles::roleFor (juce::AccessibilityRole role, const juce::AccessibleState& state)
{
    // Handled before the table because the answer depends on the state: a checkable button gives
    // toggleButton (62), any other pushButton (43).
    if (role == R::button)
        return state.isCheckable() ? toggleButton : pushButton;

    // The first match wins, so a second entry for the same JUCE role would have no effect.
    for (const auto& [juceRole, atspiRole] : rolesOfJuce)
        if (juceRole == role)
            return atspiRole;

    return unknown;
}

AtspiRoles::Role AtspiRoles::roleOf (const AtspiNode& node)
{
    // Must come first, since the application has no handler to ask for a role.
    if (node.isApplication())
        return application;

    const auto role = node.handler->getRole();

    // JUCE's toggle button role is a tick box's (juce::ToggleButton) and also
    // any other button's that stays in or out.
    if (role == juce::AccessibilityRole::toggleButton &&
        dynamic_cast<const juce::ToggleButton*> (&node.handler->getComponent()) == nullptr)
        return toggleButton;

    // A juce::ToggleButton reaches this point with its role unchanged and comes out as checkBox
    // (7), which nameOf spells "check box".
    return roleFor (role, node.handler->getCurrentState());
}

const char* AtspiRoles::nameOf (Role role)
{
    // Each enumerator has its own case and there is no default, so a role added to the enum needs
    // a case here too, or it will be called "unknown".
    switch (role)
    {
        case alert:
            return "alert";
        case checkBox:
            return "check box";
        case comboBox:
            return "combo box";
        case dialog:
            return "dialog";
        case frame:
            return "frame";
        case image:
            return "image";
        case label:
            return "label";
        case list:
            return "list";
        case listItem:
            return "list item";
        case menu:
            return "menu";
        case menuBar:
            return "menu bar";
        case menuItem:
            return "menu item";
        case panel:
            return "panel";
        case popupMenu:
            return "popup menu";
        case progressBar:
            return "progress bar";
        case pushButton:
            return "push button";
        case radioButton:
            return "radio button";
        case scrollBar:
            return "scroll bar";
        case slider:
            return "slider";
        case table:
            return "table";
        case tableCell:
            return "table cell";
        case tableColumnHeader:
            return "table column header";
        case text:
            return "text";
        case toggleButton:
            return "toggle button";
        case toolTip:
            return "tool tip";
        case tree:
            return "tree";
        case unknown:
            return "unknown";
        case window:
            return "window";
        case application:
            return "application";
        case link:
            return "link";
        case tableRow:
            return "table row";
        case treeItem:
            return "tree item";
    }

    // Reached only by a number converted to Role that matches no enumerator; the caller still gets
    // a valid string, never null.
    return "unknown";
}

} // namespace VELMOR
