#pragma once

#include <gio/gio.h>

namespace VELMOR
{

/** The D-Bus descriptions of the AT-SPI interfaces the application answers
    (Accessible, Application, Component, Action, Text, Value, Cache): GDBus
    checks each call against them and answers the Properties interface from
    them.
*/
class AtspiInterfaceDescriptions final
{
public:
    AtspiInterfaceDescriptions();
    ~AtspiInterfaceDescriptions();

    /** The description of an interface by its name; nullptr when unknown. */
    GDBusInterfaceInfo* interface (const char* name) const;

private:
    GDBusNodeInfo* node = nullptr;

    AtspiInterfaceDescriptions (const AtspiInterfaceDescriptions&) = delete;
    AtspiInterfaceDescriptions& operator= (const AtspiInterfaceDescriptions&) = delete;
};

} // namespace VELMOR
