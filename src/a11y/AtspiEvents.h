#pragma once

#include "a11y/AtspiObjectPaths.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VELMOR
{

/** Turns what JUCE's handlers report into AT-SPI's event signals
    (org.a11y.atspi.Event.Object, .Focus, .Window): the focus moving, a
    state checked or not, a name, value or text changing, children coming
    and going, windows opening and closing. Text and children changes are
    told against what clients last saw of a node (remember), so that a
    change is a deletion of the old and an insertion of the new.
*/
class AtspiEvents final
{
public:
    AtspiEvents (AtspiObjectPaths& pathsToUse, std::function<GDBusConnection*()> connectionToUse);

    /** Keeps what a client was told of a node: its text and its children. */
    void remember (const AtspiNode& node);

    /** A handler is being destroyed: its removal is told to the parent that
        listed it, and it is forgotten.
    */
    void forget (const juce::AccessibilityHandler& handler);

    void focusChanged (const juce::AccessibilityHandler& handler);
    void checkedChanged (const juce::AccessibilityHandler& handler);
    void nameChanged (const AtspiNode& node, const juce::String& name);
    void valueChanged (const juce::AccessibilityHandler& handler, double value);
    void textChanged (const juce::AccessibilityHandler& handler, const juce::String& text);
    void childrenChanged (const AtspiNode& node);
    void windowOpened (const juce::AccessibilityHandler& window);
    void windowClosed (const juce::AccessibilityHandler& window);
    void stateChanged (const AtspiNode& node, const char* state, bool on);

private:
    void emit (const std::string& path, const char* interface, const char* member, const char* detail, int detail1,
               int detail2, GVariant* data);

    AtspiObjectPaths& paths;
    std::function<GDBusConnection*()> connection;
    std::map<const juce::AccessibilityHandler*, juce::String> texts;
    std::map<std::string, juce::String> names;
    std::map<std::string, std::vector<std::pair<const juce::AccessibilityHandler*, std::string>>> children;
};

} // namespace VELMOR
