#pragma once

#include "a11y/AtspiBusAddress.h"
#include "a11y/GlibContextPump.h"

#include <gio/gio.h>

#include <functional>
#include <string>

namespace VELMOR
{

/** The application's connection to the accessibility bus and its place in
    the registry. Everything is asynchronous and answered on the message
    thread through the pump: the address is asked of the session bus only
    when it has to be, the connection is made, and the application's root
    is embedded into the registry's desktop (org.a11y.atspi.Socket.Embed).
    Nothing is started and nothing waited for; a bus that is not there, or
    refuses, leaves the application unconnected.
*/
class AtspiConnection final
{
public:
    explicit AtspiConnection (GlibContextPump& pumpToUse);
    ~AtspiConnection();

    /** Connects to the bus the source names (asking the session bus for it
        first where needed), then calls connected with the connection.
    */
    void open (const AtspiBusAddress::Source& source, std::function<void (GDBusConnection*)> connected);

    /** Embeds the object at rootPath into the registry, then calls embedded
        with the reference of the desktop it now belongs to.
    */
    void embed (const std::string& rootPath, std::function<void (std::string name, std::string path)> embedded);

    /** The connection, or nullptr until it is made. */
    GDBusConnection* get() const noexcept { return connection; }

private:
    void askSessionBus (const std::string& address);
    static void sessionBusAnswered (GObject* caller, GAsyncResult* reply, gpointer self);
    void connectTo (const std::string& address);

    GlibContextPump& pump;
    GCancellable* cancellable = nullptr;
    GDBusConnection* session = nullptr;
    GDBusConnection* connection = nullptr;
    std::function<void (GDBusConnection*)> onConnected;
    std::function<void (std::string, std::string)> onEmbedded;

    AtspiConnection (const AtspiConnection&) = delete;
    AtspiConnection& operator= (const AtspiConnection&) = delete;
};

} // namespace VELMOR
