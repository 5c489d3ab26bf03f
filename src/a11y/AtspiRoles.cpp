#include "AtspiRoles.h"

namespace VELMOR
{

AtspiRoles::Role AtspiRoles::roleFor (juce::AccessibilityRole role, const juce::AccessibleState& state)
{
    using R = juce::AccessibilityRole;

    switch (role)
    {
        case R::button:
            return state.isCheckable() ? toggleButton : pushButton;
        case R::toggleButton:
            return checkBox;
        case R::radioButton:
            return radioButton;
        case R::comboBox:
            return comboBox;
        case R::image:
            return image;
        case R::slider:
            return slider;
        case R::label:
        case R::staticText:
            return label;
        case R::editableText:
            return text;
        case R::menuItem:
            return menuItem;
        case R::menuBar:
            return menuBar;
        case R::popupMenu:
            return popupMenu;
        case R::table:
            return table;
        case R::tableHeader:
        case R::column:
            return tableColumnHeader;
        case R::row:
            return tableRow;
        case R::cell:
            return tableCell;
        case R::hyperlink:
            return link;
        case R::list:
            return list;
        case R::listItem:
            return listItem;
        case R::tree:
            return tree;
        case R::treeItem:
            return treeItem;
        case R::progressBar:
            return progressBar;
        case R::group:
            return panel;
        case R::dialogWindow:
            return dialog;
        case R::window:
            return frame;
        case R::scrollBar:
            return scrollBar;
        case R::tooltip:
            return toolTip;
        case R::splashScreen:
            return window;
        case R::ignored:
        case R::unspecified:
            break;
    }

    return unknown;
}

AtspiRoles::Role AtspiRoles::roleOf (const AtspiNode& node)
{
    if (node.isApplication())
        return application;

    const auto role = node.handler->getRole();

    // JUCE's toggle button role is a tick box's (juce::ToggleButton) and also
    // any other button's that stays in or out.
    if (role == juce::AccessibilityRole::toggleButton &&
        dynamic_cast<const juce::ToggleButton*> (&node.handler->getComponent()) == nullptr)
        return toggleButton;

    return roleFor (role, node.handler->getCurrentState());
}

const char* AtspiRoles::nameOf (Role role)
{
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

    return "unknown";
}

} // namespace VELMOR
