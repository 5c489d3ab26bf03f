/*
 * Connects JUCE's accessibility tree with the accessibility bus in both directions. Once the bus
 * is open, connected registers the objects, installs this object as JUCE's bridge and embeds the
 * application; only the embed reply sets the registered flag that lets events out. Incoming
 * requests arrive through static GDBus callbacks, which find the node by its path and hand the
 * work to the interface that serves it. Both directions share the path table, so a destroyed
 * handler must leave it at once.
 */
#include "AtspiBackend.h"

namespace VELMOR
{
namespace
{

/** The path of a subtree node: GDBus passes either the subtree's own path
    and the node's name, or (GLib 2.74) the node's whole path already.
*/
std::string nodePath (const gchar* objectPath, const gchar* node)
{
    const std::string path (objectPath);
    const std::string tail = std::string ("/") + node;

    // The slash in the tail keeps the match to whole names: for node "5", "/x/5" is returned
    // unchanged and "/x" becomes "/x/5", but "/x/15" does not count as ending in it.
    if (path.size() > tail.size() && path.compare (path.size() - tail.size(), tail.size(), tail) == 0)
        return path;

    return path + tail;
}

} // namespace

// The callbacks capture this and the interface list points at members, so the object must stay at
// one address. Events get no connection until the application is registered.
AtspiBackend::AtspiBackend (juce::String applicationName, const AtspiBusAddress::Source& source)
    : connection (pump)
    , events (paths, [this] { return registered ? connection.get() : nullptr; })
    , accessible (paths, std::move (applicationName), [this] (const AtspiNode& node) { return interfacesOf (node); })
    , component (paths)
    , cache (paths, accessible, [this] (const AtspiNode& node) { return interfacesOf (node); })
    , interfaces{ &accessible, &application, &component, &action, &text, &value }
{
    // An empty source leaves the backend idle: no bus is opened and no bridge installed.
    if (source.isEmpty())
        return;

    connection.open (source, [this] (GDBusConnection* bus) { connected (bus); });
}

AtspiBackend::~AtspiBackend()
{
    // The bridge goes first, so that JUCE cannot report events to an object being destroyed.
    if (bridgeInstalled)
        juce::AccessibilityBridge::set (nullptr);

    if (auto* bus = connection.get())
    {
        // GDBus holds this as user data, so the registrations must end before the members do. An
        // id of 0 means there is nothing to undo.
        if (subtreeId != 0)
            g_dbus_connection_unregister_subtree (bus, subtreeId);
        if (cacheId != 0)
            g_dbus_connection_unregister_object (bus, cacheId);
    }
}

void AtspiBackend::connected (GDBusConnection* bus)
{
    static const GDBusInterfaceVTable interfaceVTable{
        &AtspiBackend::methodCall, &AtspiBackend::getProperty, &AtspiBackend::setProperty, {}
    };
    static const GDBusSubtreeVTable subtreeVTable{
        &AtspiBackend::enumerate, &AtspiBackend::describeNode, &AtspiBackend::dispatch, {}
    };

    // Set before the objects are registered, because clients address an object by bus name and
    // path together.
    paths.setBusName (g_dbus_connection_get_unique_name (bus));

    {
        // GDBus delivers calls in the main context that is the thread's default at registration,
        // so both registrations belong inside this scope.
        const GlibContextPump::Scope scope (pump);
        // The flag lets a call reach a node that enumerate did not list; dispatch then decides by
        // itself whether the node exists.
        subtreeId = g_dbus_connection_register_subtree (bus, AtspiObjectPaths::subtreePath, &subtreeVTable,
                                                        G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, this,
                                                        nullptr, nullptr);
        cacheId =
            g_dbus_connection_register_object (bus, AtspiCacheInterface::path, descriptions.interface (cache.name()),
                                               &interfaceVTable, this, nullptr, nullptr);
    }

    // Without the subtree no node could answer, so the application is neither bridged nor
    // embedded. A failed cache registration does not stop the start.
    if (subtreeId == 0)
        return;

    juce::AccessibilityBridge::set (this);
    bridgeInstalled = true;

    connection.embed (AtspiObjectPaths::rootPath,
                      [this] (std::string name, std::string path)
                      {
                          // The desktop is stored before the flag opens the way for events.
                          paths.setDesktop (std::move (name), std::move (path));
                          registered = true;
                      });
}

std::vector<std::string> AtspiBackend::interfacesOf (const AtspiNode& node) const
{
    std::vector<std::string> names;

    for (auto* interface : interfaces)
        if (interface->serves (node))
            names.emplace_back (interface->name());

    return names;
}

AtspiInterface* AtspiBackend::interfaceNamed (const char* name) const
{
    if (name == nullptr)
        return nullptr;

    // The cache is kept out of the interface list, so interfacesOf does not report it for nodes
    // and it needs its own lookup. The cast is needed because this method is const.
    if (std::strcmp (name, cache.name()) == 0)
        return const_cast<AtspiCacheInterface*> (&cache);

    for (auto* interface : interfaces)
        if (std::strcmp (interface->name(), name) == 0)
            return interface;

    return nullptr;
}

//==============================================================================
void AtspiBackend::treeChanged (const juce::AccessibilityHandler& handler, TreeEvent event)
{
    // Destruction passes even before registration: a client may already have been given a path,
    // and keeping it would leave a dangling handler in the table.
    if (! registered && event != TreeEvent::elementDestroyed)
        return;

    switch (event)
    {
        case TreeEvent::elementDestroyed:
            if (paths.hasPath (handler))
            {
                // The events drop the handler while its path still exists; the path goes last.
                events.forget (handler);
                paths.forget (handler);
            }
            break;

        case TreeEvent::focusChanged:
            events.focusChanged (handler);
            break;

        case TreeEvent::windowOpened:
            events.windowOpened (handler);
            break;

        case TreeEvent::windowClosed:
            events.windowClosed (handler);
            break;

        case TreeEvent::elementCreated:
        case TreeEvent::elementMovedOrResized:
            break;
    }
}

void AtspiBackend::eventNotified (const juce::AccessibilityHandler& handler, juce::AccessibilityEvent event)
{
    if (! registered)
        return;

    const AtspiNode node{ const_cast<juce::AccessibilityHandler*> (&handler) };

    switch (event)
    {
        case juce::AccessibilityEvent::valueChanged:
            // One value change can concern a check mark, a number or a text, so each is handled in
            // turn. The number and the text are sent only if the handler has them.
            events.checkedChanged (handler);

            if (auto* ranged = AtspiValueInterface::rangedValueOf (handler))
                events.valueChanged (handler, ranged->getCurrentValue());

            if (AtspiTextInterface::hasText (handler))
                events.textChanged (handler, AtspiTextInterface::textOf (handler));
            break;

        case juce::AccessibilityEvent::textChanged:
            if (AtspiTextInterface::hasText (handler))
                events.textChanged (handler, AtspiTextInterface::textOf (handler));

            // A label without a title is named by its text, so a new text may also be a new name.
            if (handler.getRole() == juce::AccessibilityRole::label ||
                handler.getRole() == juce::AccessibilityRole::staticText)
                events.nameChanged (node, accessible.nameOf (node));
            break;

        case juce::AccessibilityEvent::titleChanged:
            events.nameChanged (node, accessible.nameOf (node));
            break;

        case juce::AccessibilityEvent::structureChanged:
            events.childrenChanged (node);

            // A handler without a parent sits directly under the application's root, which is told
            // instead.
            if (auto* parent = handler.getParent())
                events.childrenChanged (AtspiNode{ parent });
            else
                events.childrenChanged (AtspiNode{});
            break;

        case juce::AccessibilityEvent::textSelectionChanged:
        case juce::AccessibilityEvent::rowSelectionChanged:
            break;
    }
}

void AtspiBackend::announcementPosted (const juce::String&, juce::AccessibilityHandler::AnnouncementPriority) {}

//==============================================================================
void AtspiBackend::methodCall (GDBusConnection*, const gchar*, const gchar* objectPath, const gchar* interfaceName,
                               const gchar* methodName, GVariant* parameters, GDBusMethodInvocation* invocation,
                               gpointer self)
{
    auto& backend = *static_cast<AtspiBackend*> (self);
    const std::string path (objectPath);
    // The cache object represents no control and lies outside the node lookup, so the
    // application's node stands in for it.
    const auto node =
        path == AtspiCacheInterface::path ? std::optional<AtspiNode> (AtspiNode{}) : backend.paths.nodeAt (path);
    auto* interface = backend.interfaceNamed (interfaceName);

    // The invocation must be answered exactly once, so each error path returns right after its
    // reply.
    if (! node.has_value() || interface == nullptr || ! interface->serves (*node))
    {
        g_dbus_method_invocation_return_error (invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT,
                                               "No such object: %s", objectPath);
        return;
    }

    auto* reply = interface->call (*node, methodName, parameters);

    // Done for calls to these two interfaces even if the method turns out to be unknown;
    // getProperty does it only after a successful read.
    if (interface == &backend.accessible || interface == &backend.text)
        backend.events.remember (*node);

    if (reply == nullptr)
    {
        g_dbus_method_invocation_return_error (invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                               "No such method: %s", methodName);
        return;
    }

    g_dbus_method_invocation_return_value (invocation, reply);
}

GVariant* AtspiBackend::getProperty (GDBusConnection*, const gchar*, const gchar* objectPath,
                                     const gchar* interfaceName, const gchar* propertyName, GError** error,
                                     gpointer self)
{
    auto& backend = *static_cast<AtspiBackend*> (self);
    const auto node = backend.paths.nodeAt (objectPath);
    auto* interface = backend.interfaceNamed (interfaceName);
    GVariant* result = nullptr;

    if (node.has_value() && interface != nullptr && interface->serves (*node))
        result = interface->property (*node, propertyName);

    // GDBus expects either a value or a set error. A missing node, an interface that does not
    // serve it and an unknown name all end here.
    if (result == nullptr)
        g_set_error (error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property: %s", propertyName);
    else if (interface == &backend.accessible || interface == &backend.text)
        backend.events.remember (*node);

    return result;
}

gboolean AtspiBackend::setProperty (GDBusConnection*, const gchar*, const gchar* objectPath, const gchar* interfaceName,
                                    const gchar* propertyName, GVariant* value, GError** error, gpointer self)
{
    auto& backend = *static_cast<AtspiBackend*> (self);
    const auto node = backend.paths.nodeAt (objectPath);
    auto* interface = backend.interfaceNamed (interfaceName);

    // Each step guards the next, and any refusal gives the same error. Writing an int32 "Id" to
    // the application's root succeeds; writing it to a control does not.
    if (node.has_value() && interface != nullptr && interface->serves (*node) &&
        interface->setProperty (*node, propertyName, value))
        return TRUE;

    g_set_error (error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "Cannot set %s", propertyName);
    return FALSE;
}

gchar** AtspiBackend::enumerate (GDBusConnection*, const gchar*, const gchar*, gpointer self)
{
    const auto names = static_cast<AtspiBackend*> (self)->paths.nodeNames();
    // The extra zeroed slot ends the list. GDBus takes over the array and its strings, hence the
    // copies.
    auto** result = g_new0 (gchar*, names.size() + 1);

    for (size_t i = 0; i < names.size(); ++i)
        result[i] = g_strdup (names[i].c_str());

    return result;
}

GDBusInterfaceInfo** AtspiBackend::describeNode (GDBusConnection*, const gchar*, const gchar* objectPath,
                                                 const gchar* node, gpointer self)
{
    // GDBus passes no node name when it asks about the subtree's own root, which has no interfaces
    // here.
    if (node == nullptr)
        return nullptr;

    auto& backend = *static_cast<AtspiBackend*> (self);
    const auto found = backend.paths.nodeAt (nodePath (objectPath, node));

    if (! found.has_value())
        return nullptr;

    const auto names = backend.interfacesOf (*found);
    auto** result = g_new0 (GDBusInterfaceInfo*, names.size() + 1);
    size_t count = 0;

    for (const auto& name : names)
        if (auto* info = backend.descriptions.interface (name.c_str()))
            result[count++] = g_dbus_interface_info_ref (info);

    return result;
}

const GDBusInterfaceVTable* AtspiBackend::dispatch (GDBusConnection*, const gchar*, const gchar* objectPath,
                                                    const gchar* interfaceName, const gchar* node,
                                                    gpointer* outUserData, gpointer self)
{
    // GDBus uses the table after this function has returned, so it must be static.
    static const GDBusInterfaceVTable interfaceVTable{
        &AtspiBackend::methodCall, &AtspiBackend::getProperty, &AtspiBackend::setProperty, {}
    };

    auto& backend = *static_cast<AtspiBackend*> (self);

    // Only the interface's name is checked here; whether this node serves it is left to the
    // callbacks.
    if (node == nullptr || backend.interfaceNamed (interfaceName) == nullptr)
        return nullptr;

    if (! backend.paths.nodeAt (nodePath (objectPath, node)).has_value())
        return nullptr;

    *outUserData = self;
    return &interfaceVTable;
}

} // namespace VELMOR
