#pragma once

#include "a11y/AtspiNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gio/gio.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VELMOR
{

/** The object paths of the application's accessible objects on the bus and
    the tree they form: the application's root object
    ("/org/a11y/atspi/accessible/root"), whose children are the visible
    windows on the desktop, and below them JUCE's handler tree, each handler
    at a path of its own ("/org/a11y/atspi/accessible/<n>", numbers never
    reused) until it is destroyed.
*/
class AtspiObjectPaths final
{
public:
    static constexpr const char* subtreePath = "/org/a11y/atspi/accessible";
    static constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
    static constexpr const char* nullPath = "/org/a11y/atspi/null";

    /** The connection's unique name, which every reference carries. */
    void setBusName (std::string name) { busName = std::move (name); }
    const std::string& getBusName() const noexcept { return busName; }

    /** The registry's desktop, the application's parent. */
    void setDesktop (std::string name, std::string path);

    /** The path of a handler, given one the first time it is asked for. */
    std::string pathOf (const juce::AccessibilityHandler& handler);
    std::string pathOf (const AtspiNode& node);

    /** Whether a handler has been given a path. */
    bool hasPath (const juce::AccessibilityHandler& handler) const { return ids.count (&handler) != 0; }

    /** The object at a path: the application, a live handler, or nothing. */
    std::optional<AtspiNode> nodeAt (const std::string& path) const;

    /** The node name of every object with a path, below the subtree path. */
    std::vector<std::string> nodeNames() const;

    /** Forgets a handler being destroyed. */
    void forget (const juce::AccessibilityHandler& handler);

    /** A reference "(so)" to a node, to the desktop, or to no object. */
    GVariant* reference (const AtspiNode& node);
    GVariant* desktopReference() const;
    GVariant* nullReference() const;

    /** The node's children: the visible windows for the application, the
        handler's own (ignored ones skipped) otherwise.
    */
    static std::vector<juce::AccessibilityHandler*> childrenOf (const AtspiNode& node);

    /** A handler's parent: its enclosing handler, or the application for a window. */
    static AtspiNode parentOf (const AtspiNode& node);

    /** The node's place among its parent's children; -1 when it has none. */
    static int indexInParent (const AtspiNode& node);

private:
    std::string busName;
    std::string desktopName{ "org.a11y.atspi.Registry" };
    std::string desktopPath{ "/org/a11y/atspi/accessible/root" };
    std::map<const juce::AccessibilityHandler*, juce::uint64> ids;
    std::map<juce::uint64, juce::AccessibilityHandler*> handlers;
    juce::uint64 nextId = 1;
};

} // namespace VELMOR
