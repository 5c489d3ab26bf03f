/*
 * Numbers accessibility handlers and translates between them, their D-Bus paths and the tree that
 * clients walk. Two maps mirror each other, handler to number and number to handler, so pathOf and
 * forget must change both together. A node without a handler stands for the application
 * throughout, which lets the tree functions treat windows and nested handlers alike.
 */
#include "AtspiObjectPaths.h"

namespace VELMOR
{

void AtspiObjectPaths::setDesktop (std::string name, std::string path)
{
    desktopName = std::move (name);
    desktopPath = std::move (path);
}

std::string AtspiObjectPaths::pathOf (const juce::AccessibilityHandler& handler)
{
    // nextId only moves on when the handler is new. It never goes back, so a later handler at a
    // reused address gets a fresh number once the old one is forgotten.
    auto [entry, added] = ids.try_emplace (&handler, nextId);

    if (added)
    {
        handlers[nextId] = const_cast<juce::AccessibilityHandler*> (&handler);
        ++nextId;
    }

    return std::string (subtreePath) + "/" + std::to_string (entry->second);
}

std::string AtspiObjectPaths::pathOf (const AtspiNode& node)
{
    return node.isApplication() ? std::string (rootPath) : pathOf (*node.handler);
}

std::optional<AtspiNode> AtspiObjectPaths::nodeAt (const std::string& path) const
{
    if (path == rootPath)
        return AtspiNode{};

    const std::string prefix = std::string (subtreePath) + "/";

    if (path.rfind (prefix, 0) != 0)
        return std::nullopt;

    const auto number = path.substr (prefix.size());

    // Eighteen digits at most stay below the 64-bit limit, so std::stoull cannot throw for a path
    // sent by a client.
    if (number.empty() || number.find_first_not_of ("0123456789") != std::string::npos || number.size() > 18)
        return std::nullopt;

    const auto found = handlers.find (std::stoull (number));

    if (found == handlers.end())
        return std::nullopt;

    return AtspiNode{ found->second };
}

std::vector<std::string> AtspiObjectPaths::nodeNames() const
{
    std::vector<std::string> names{ "root" };

    for (const auto& entry : handlers)
        names.push_back (std::to_string (entry.first));

    return names;
}

void AtspiObjectPaths::forget (const juce::AccessibilityHandler& handler)
{
    if (const auto found = ids.find (&handler); found != ids.end())
    {
        // The number is read from the entry, so the entry itself has to go last.
        handlers.erase (found->second);
        ids.erase (found);
    }
}

GVariant* AtspiObjectPaths::reference (const AtspiNode& node)
{
    return g_variant_new ("(so)", busName.c_str(), pathOf (node).c_str());
}

GVariant* AtspiObjectPaths::desktopReference() const
{
    return g_variant_new ("(so)", desktopName.c_str(), desktopPath.c_str());
}

GVariant* AtspiObjectPaths::nullReference() const
{
    return g_variant_new ("(so)", busName.c_str(), nullPath);
}

std::vector<juce::AccessibilityHandler*> AtspiObjectPaths::childrenOf (const AtspiNode& node)
{
    if (! node.isApplication())
        return node.handler->getChildren();

    std::vector<juce::AccessibilityHandler*> windows;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* component = desktop.getComponent (i); component != nullptr && component->isVisible())
            if (auto* handler = component->getAccessibilityHandler(); handler != nullptr && ! handler->isIgnored())
                windows.push_back (handler);

    return windows;
}

AtspiNode AtspiObjectPaths::parentOf (const AtspiNode& node)
{
    if (node.isApplication())
        return {};

    // A null parent yields the application node, which is how a top-level window gets its parent.
    return AtspiNode{ node.handler->getParent() };
}

int AtspiObjectPaths::indexInParent (const AtspiNode& node)
{
    if (node.isApplication())
        return -1;

    // A hidden window is missing from the application's children, so it gets -1 as well.
    const auto siblings = childrenOf (parentOf (node));
    const auto found = std::find (siblings.begin(), siblings.end(), node.handler);
    return found == siblings.end() ? -1 : (int) std::distance (siblings.begin(), found);
}

} // namespace VELMOR
