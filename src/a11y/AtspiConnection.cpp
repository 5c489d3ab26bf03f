/*
 * Runs a chain of asynchronous GLib calls, each started by the callback of the one before: open
 * either connects at once or asks the session bus, whose answer leads to connectTo, and that
 * reports through onConnected. embed can only follow once the connection is stored. GLib delivers
 * a result in the context that was the thread's default when the call started, so each call is
 * started inside a pump Scope. All calls share one cancellable, by which the destructor tells
 * their callbacks that the owner is going away.
 */
#include "AtspiConnection.h"

namespace VELMOR
{
namespace
{

// A message bus needs both flags: the client side of the authentication, and the greeting that
// gives the connection its unique name.
constexpr auto busFlags = (GDBusConnectionFlags) (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);

/** Lets go of an asynchronous call's error; true when the call ended
    because its owner went away: its user data must not be touched then.
*/
bool cancelled (GError*& error)
{
    // The error has to be examined before it is cleared. No error, or another kind of failure,
    // gives false, so callers still check their result for null.
    const bool byOwner = error != nullptr && g_error_matches (error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error (&error);
    return byOwner;
}

} // namespace

AtspiConnection::AtspiConnection (GlibContextPump& pumpToUse)
    : pump (pumpToUse)
    , cancellable (g_cancellable_new())
{
}

AtspiConnection::~AtspiConnection()
{
    // Cancelling comes first, so that calls still under way end as cancelled and their callbacks
    // leave self alone.
    g_cancellable_cancel (cancellable);

    for (auto* bus : { connection, session })
    {
        if (bus != nullptr)
        {
            g_dbus_connection_close (bus, nullptr, nullptr, nullptr);
            g_object_unref (bus);
        }
    }

    // Lets callbacks that are ready run while the members still exist; the cancellable is released
    // only afterwards.
    pump.pump();
    g_object_unref (cancellable);
}

void AtspiConnection::open (const AtspiBusAddress::Source& source, std::function<void (GDBusConnection*)> connected)
{
    onConnected = std::move (connected);

    // A source with neither address starts nothing, and connected is then never called.
    if (source.accessibilityBus.isNotEmpty())
    {
        connectTo (source.accessibilityBus.toStdString());
        return;
    }

    if (source.sessionBus.isNotEmpty())
        askSessionBus (source.sessionBus.toStdString());
}

void AtspiConnection::askSessionBus (const std::string& address)
{
    const GlibContextPump::Scope scope (pump);
    g_dbus_connection_new_for_address (
        address.c_str(), busFlags, nullptr, cancellable,
        [] (GObject*, GAsyncResult* result, gpointer self)
        {
            GError* error = nullptr;
            auto* bus = g_dbus_connection_new_for_address_finish (result, &error);

            if (cancelled (error) || bus == nullptr)
                return;

            auto& owner = *static_cast<AtspiConnection*> (self);
            // Kept as a member so that the destructor can close it if the answer never comes.
            owner.session = bus;
            // The Scope in askSessionBus may have ended by the time this callback runs, so the
            // next call needs its own.
            const GlibContextPump::Scope innerScope (owner.pump);
            // With no auto-start the bus does not launch a service to answer; the call fails
            // instead and the application stays unconnected.
            g_dbus_connection_call (bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                    G_VARIANT_TYPE ("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, owner.cancellable,
                                    &AtspiConnection::sessionBusAnswered, &owner);
        },
        this);
    pump.pump();
}

void AtspiConnection::sessionBusAnswered (GObject* caller, GAsyncResult* reply, gpointer self)
{
    GError* error = nullptr;
    auto* value = g_dbus_connection_call_finish (G_DBUS_CONNECTION (caller), reply, &error);

    if (cancelled (error))
        return;

    auto& owner = *static_cast<AtspiConnection*> (self);
    // The session bus is needed for this one question, so it is closed whether or not an address
    // came back. Clearing the pointer keeps the destructor from releasing it twice.
    g_dbus_connection_close (owner.session, nullptr, nullptr, nullptr);
    g_clear_object (&owner.session);

    if (value == nullptr)
        return;

    const gchar* address = nullptr;
    // The address points into value, which is therefore released only after connectTo has used it.
    g_variant_get (value, "(&s)", &address);

    if (address != nullptr && *address != 0)
        owner.connectTo (address);

    g_variant_unref (value);
}

void AtspiConnection::connectTo (const std::string& address)
{
    const GlibContextPump::Scope scope (pump);
    g_dbus_connection_new_for_address (
        address.c_str(), busFlags, nullptr, cancellable,
        [] (GObject*, GAsyncResult* result, gpointer self)
        {
            GError* error = nullptr;
            auto* bus = g_dbus_connection_new_for_address_finish (result, &error);

            if (cancelled (error) || bus == nullptr)
                return;

            auto& owner = *static_cast<AtspiConnection*> (self);
            // With exit-on-close set, GLib would end the process when the bus drops the
            // connection.
            g_dbus_connection_set_exit_on_close (bus, FALSE);
            // Stored before the callback runs, since embed does nothing while the connection is
            // null.
            owner.connection = bus;

            if (owner.onConnected)
                owner.onConnected (bus);
        },
        this);
    pump.pump();
}

void AtspiConnection::embed (const std::string& rootPath,
                             std::function<void (std::string name, std::string path)> embedded)
{
    if (connection == nullptr)
        return;

    onEmbedded = std::move (embedded);
    const GlibContextPump::Scope scope (pump);
    g_dbus_connection_call (
        connection, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Socket", "Embed",
        g_variant_new ("((so))", g_dbus_connection_get_unique_name (connection), rootPath.c_str()),
        G_VARIANT_TYPE ("((so))"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
        [] (GObject* source, GAsyncResult* reply, gpointer self)
        {
            GError* error = nullptr;
            auto* value = g_dbus_connection_call_finish (G_DBUS_CONNECTION (source), reply, &error);

            if (cancelled (error) || value == nullptr)
                return;

            const gchar* name = nullptr;
            const gchar* path = nullptr;
            // Name and path are borrowed from the reply; the callback receives them as std::string
            // copies before the reply is released.
            g_variant_get (value, "((&s&o))", &name, &path);
            auto& owner = *static_cast<AtspiConnection*> (self);

            if (owner.onEmbedded)
                owner.onEmbedded (name, path);

            g_variant_unref (value);
        },
        this);
    pump.pump();
}

} // namespace VELMOR
