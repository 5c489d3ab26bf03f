#pragma once

#include "a11y/AtspiAccessibleInterface.h"
#include "a11y/AtspiActionInterface.h"
#include "a11y/AtspiApplicationInterface.h"
#include "a11y/AtspiBusAddress.h"
#include "a11y/AtspiCacheInterface.h"
#include "a11y/AtspiComponentInterface.h"
#include "a11y/AtspiConnection.h"
#include "a11y/AtspiEvents.h"
#include "a11y/AtspiInterfaceDescriptions.h"
#include "a11y/AtspiObjectPaths.h"
#include "a11y/AtspiTextInterface.h"
#include "a11y/AtspiValueInterface.h"
#include "a11y/GlibContextPump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace VELMOR
{

/** JUCE's accessibility tree on the AT-SPI2 accessibility bus, for screen
    readers on Linux desktops. It receives the handlers' reports through
    JUCE's AccessibilityBridge, answers the objects' interfaces on the bus
    and signals their events. It serves any JUCE application: the tree is
    the desktop's windows and their handlers.

    Nothing is connected, and nothing costs, where there is no accessibility
    bus (see AtspiBusAddress). Every call is answered on the message thread.
*/
class AtspiBackend final : private juce::AccessibilityBridge
{
public:
    /** Starts connecting to the bus the source names; the application is
        known on the bus by the given name.
    */
    AtspiBackend (juce::String applicationName, const AtspiBusAddress::Source& source);
    ~AtspiBackend() override;

    /** Whether the application's root is in the registry. */
    bool isRegistered() const noexcept { return registered; }

    /** The connection's unique name, empty until connected. */
    std::string busName() const { return paths.getBusName(); }

    /** Has the pump run what is ready now (for tests that wait on the bus). */
    void pumpNow() { pump.pump(); }

private:
    void treeChanged (const juce::AccessibilityHandler&, TreeEvent) override;
    void eventNotified (const juce::AccessibilityHandler&, juce::AccessibilityEvent) override;
    void announcementPosted (const juce::String&, juce::AccessibilityHandler::AnnouncementPriority) override;

    void connected (GDBusConnection* connection);
    std::vector<std::string> interfacesOf (const AtspiNode& node) const;
    AtspiInterface* interfaceNamed (const char* name) const;

    static void methodCall (GDBusConnection*, const gchar* sender, const gchar* objectPath, const gchar* interfaceName,
                            const gchar* methodName, GVariant* parameters, GDBusMethodInvocation* invocation,
                            gpointer self);
    static GVariant* getProperty (GDBusConnection*, const gchar* sender, const gchar* objectPath,
                                  const gchar* interfaceName, const gchar* propertyName, GError** error, gpointer self);
    static gboolean setProperty (GDBusConnection*, const gchar* sender, const gchar* objectPath,
                                 const gchar* interfaceName, const gchar* propertyName, GVariant* value, GError** error,
                                 gpointer self);
    static gchar** enumerate (GDBusConnection*, const gchar* sender, const gchar* objectPath, gpointer self);
    static GDBusInterfaceInfo** describeNode (GDBusConnection*, const gchar* sender, const gchar* objectPath,
                                              const gchar* node, gpointer self);
    static const GDBusInterfaceVTable* dispatch (GDBusConnection*, const gchar* sender, const gchar* objectPath,
                                                 const gchar* interfaceName, const gchar* node, gpointer* outUserData,
                                                 gpointer self);

    GlibContextPump pump;
    AtspiInterfaceDescriptions descriptions;
    AtspiObjectPaths paths;
    AtspiConnection connection;
    AtspiEvents events;
    AtspiAccessibleInterface accessible;
    AtspiApplicationInterface application;
    AtspiComponentInterface component;
    AtspiActionInterface action;
    AtspiTextInterface text;
    AtspiValueInterface value;
    AtspiCacheInterface cache;
    std::vector<AtspiInterface*> interfaces;

    guint subtreeId = 0;
    guint cacheId = 0;
    bool registered = false;
    bool bridgeInstalled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AtspiBackend)
};

} // namespace VELMOR
