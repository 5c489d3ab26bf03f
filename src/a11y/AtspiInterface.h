#pragma once

#include "a11y/AtspiNode.h"

#include <gio/gio.h>

#include <string>

namespace VELMOR
{

/** One AT-SPI interface that the application's objects answer on the bus.
    Every call comes on the message thread, for a node that exists.
*/
class AtspiInterface
{
public:
    virtual ~AtspiInterface() = default;

    /** The D-Bus interface name ("org.a11y.atspi.Accessible"). */
    virtual const char* name() const = 0;

    /** Whether the node offers this interface. */
    virtual bool serves (const AtspiNode& node) const = 0;

    /** The reply to a method call (a floating tuple), or nullptr for a
        method the interface does not have.
    */
    virtual GVariant* call (const AtspiNode& node, const std::string& method, GVariant* parameters) = 0;

    /** A property's value (floating), or nullptr for one it does not have. */
    virtual GVariant* property (const AtspiNode& node, const std::string& property) = 0;

    /** Sets a writable property; false when it cannot be set. */
    virtual bool setProperty (const AtspiNode&, const std::string&, GVariant*) { return false; }
};

} // namespace VELMOR
