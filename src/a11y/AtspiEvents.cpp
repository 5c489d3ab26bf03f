/*
 * Broadcasts accessibility changes as D-Bus signals, each built in emit from an object path, two
 * integers and one payload. The maps of texts, names and children hold what was last reported, and
 * those three kinds of change are compared with them before anything goes out; focus, checked and
 * value reports are sent without such a comparison. Child lists are followed only for nodes passed
 * to remember first, while a text or name can start at its first report. forget has to run while
 * AtspiObjectPaths still knows the handler, because the path is the key to its stored name and
 * children.
 */
#include "AtspiEvents.h"

#include "a11y/AtspiTextInterface.h"

namespace VELMOR
{

AtspiEvents::AtspiEvents (AtspiObjectPaths& pathsToUse, std::function<GDBusConnection*()> connectionToUse)
    : paths (pathsToUse)
    , connection (std::move (connectionToUse))
{
}

void AtspiEvents::emit (const std::string& path, const char* interface, const char* member, const char* detail,
                        int detail1, int detail2, GVariant* data)
{
    auto* bus = connection();

    if (bus == nullptr)
    {
        // The payload arrives floating and nothing else consumes it on this branch, so it is sunk
        // and released here; otherwise it would leak whenever there is no connection.
        g_variant_unref (g_variant_ref_sink (data));
        return;
    }

    GVariantBuilder properties;
    g_variant_builder_init (&properties, G_VARIANT_TYPE ("a{sv}"));
    // g_variant_new takes over the floating payload through "v" and ends the empty builder through
    // "a{sv}", so neither is freed here. The null destination makes the signal a broadcast.
    g_dbus_connection_emit_signal (bus, nullptr, path.c_str(), interface, member,
                                   g_variant_new ("(siiva{sv})", detail, detail1, detail2, data, &properties), nullptr);
}

void AtspiEvents::remember (const AtspiNode& node)
{
    if (! node.isApplication() && AtspiTextInterface::hasText (*node.handler))
        texts[node.handler] = AtspiTextInterface::textOf (*node.handler);

    auto& listed = children[paths.pathOf (node)];
    listed.clear();

    for (auto* child : AtspiObjectPaths::childrenOf (node))
        listed.emplace_back (child, paths.pathOf (*child));
}

void AtspiEvents::forget (const juce::AccessibilityHandler& handler)
{
    texts.erase (&handler);

    // pathOf would give a number to a handler that never had one, hence the check before asking.
    if (paths.hasPath (handler))
        names.erase (paths.pathOf (handler));

    for (auto& [parentPath, listed] : children)
    {
        for (auto it = listed.begin(); it != listed.end(); ++it)
        {
            if (it->first != &handler)
                continue;

            emit (parentPath, "org.a11y.atspi.Event.Object", "ChildrenChanged", "remove",
                  (int) std::distance (listed.begin(), it), 0,
                  g_variant_new ("(so)", paths.getBusName().c_str(), it->second.c_str()));
            // Erasing invalidates the iterator, so the search of this list stops here. The signal
            // goes out first because it needs the index and the stored path.
            listed.erase (it);
            break;
        }
    }

    // Done after the loop, which walks this same map.
    if (paths.hasPath (handler))
        children.erase (paths.pathOf (handler));
}

void AtspiEvents::stateChanged (const AtspiNode& node, const char* state, bool on)
{
    emit (paths.pathOf (node), "org.a11y.atspi.Event.Object", "StateChanged", state, on ? 1 : 0, 0,
          g_variant_new_int32 (0));
}

void AtspiEvents::focusChanged (const juce::AccessibilityHandler& handler)
{
    // With false, focus on a child does not count as focus on this handler.
    const bool focused = handler.hasFocus (false);
    stateChanged (AtspiNode{ const_cast<juce::AccessibilityHandler*> (&handler) }, "focused", focused);

    if (focused)
        emit (paths.pathOf (handler), "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0, g_variant_new_int32 (0));
}

void AtspiEvents::checkedChanged (const juce::AccessibilityHandler& handler)
{
    const auto state = handler.getCurrentState();

    if (state.isCheckable())
        stateChanged (AtspiNode{ const_cast<juce::AccessibilityHandler*> (&handler) }, "checked", state.isChecked());
}

void AtspiEvents::nameChanged (const AtspiNode& node, const juce::String& name)
{
    const auto path = paths.pathOf (node);
    auto [known, added] = names.try_emplace (path, name);

    // A first report is sent although there is no earlier name to compare it with; after that, an
    // equal name is dropped.
    if (! added && known->second == name)
        return;

    known->second = name;
    emit (path, "org.a11y.atspi.Event.Object", "PropertyChange", "accessible-name", 0, 0,
          g_variant_new_string (name.toRawUTF8()));
}

void AtspiEvents::valueChanged (const juce::AccessibilityHandler& handler, double value)
{
    emit (paths.pathOf (handler), "org.a11y.atspi.Event.Object", "PropertyChange", "accessible-value", 0, 0,
          g_variant_new_double (value));
}

void AtspiEvents::textChanged (const juce::AccessibilityHandler& handler, const juce::String& text)
{
    // A handler not yet known gets an empty text here, so its first report gives an insertion
    // alone.
    auto& known = texts[&handler];

    if (known == text)
        return;

    const auto path = paths.pathOf (handler);

    // Going from "abc" to "abcd" sends a delete with 0 and 3, then an insert with 0 and 4. The
    // lengths count characters, not UTF-8 bytes, and the old text must stay in place until the
    // delete has been sent.
    if (known.isNotEmpty())
        emit (path, "org.a11y.atspi.Event.Object", "TextChanged", "delete", 0, known.length(),
              g_variant_new_string (known.toRawUTF8()));

    if (text.isNotEmpty())
        emit (path, "org.a11y.atspi.Event.Object", "TextChanged", "insert", 0, text.length(),
              g_variant_new_string (text.toRawUTF8()));

    known = text;
}

void AtspiEvents::childrenChanged (const AtspiNode& node)
{
    const auto path = paths.pathOf (node);
    const auto found = children.find (path);

    if (found == children.end())
        return;

    auto& listed = found->second;
    const auto now = AtspiObjectPaths::childrenOf (node);

    // Walks backwards so that an erase leaves the indices still to be visited unchanged. With A,
    // B, C listed and A, C, D now, B is removed at 1, then D is added at 2. Listed handlers are
    // only compared by address and named by their stored path, never dereferenced. A mere change
    // of order sends nothing.
    for (int i = (int) listed.size() - 1; i >= 0; --i)
    {
        if (std::find (now.begin(), now.end(), listed[(size_t) i].first) != now.end())
            continue;

        emit (path, "org.a11y.atspi.Event.Object", "ChildrenChanged", "remove", i, 0,
              g_variant_new ("(so)", paths.getBusName().c_str(), listed[(size_t) i].second.c_str()));
        listed.erase (listed.begin() + i);
    }

    for (size_t i = 0; i < now.size(); ++i)
    {
        const auto isListed =
            std::any_of (listed.begin(), listed.end(), [&] (const auto& entry) { return entry.first == now[i]; });

        if (isListed)
            continue;

        const auto childPath = paths.pathOf (*now[i]);
        listed.insert (listed.begin() + (std::ptrdiff_t) juce::jmin (i, listed.size()), { now[i], childPath });
        emit (path, "org.a11y.atspi.Event.Object", "ChildrenChanged", "add", (int) i, 0,
              g_variant_new ("(so)", paths.getBusName().c_str(), childPath.c_str()));
    }
}

void AtspiEvents::windowOpened (const juce::AccessibilityHandler& window)
{
    // The application's list is brought up to date first, so a client hears of the new child
    // before its Create event.
    childrenChanged (AtspiNode{});
    emit (paths.pathOf (window), "org.a11y.atspi.Event.Window", "Create", "", 0, 0, g_variant_new_int32 (0));
}

void AtspiEvents::windowClosed (const juce::AccessibilityHandler& window)
{
    // Destroy is sent before the window is dropped from the application's children, the reverse of
    // opening.
    emit (paths.pathOf (window), "org.a11y.atspi.Event.Window", "Destroy", "", 0, 0, g_variant_new_int32 (0));
    childrenChanged (AtspiNode{});
}

} // namespace VELMOR
