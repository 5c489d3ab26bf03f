/*
 * Reads a text property of the X root window, the one named by the atSpiBus atom, and returns an
 * empty string when there is no display or no such text.
 */
#include "X11AccessibilityBus.h"

#include "x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace VELMOR
{

juce::String X11AccessibilityBus::rootWindowAddress()
{
    X11Connection connection;
    auto* display = connection.get();

    if (display == nullptr)
        return {};

    juce::String address;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 4096 bytes are read. A missing property also
    // returns Success, with format 0, hence the further checks.
    if (XGetWindowProperty (display, DefaultRootWindow (display), connection.atoms().atSpiBus, 0, 1024, False,
                            AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 8)
        address = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);

    // Freed outside the condition above, because Xlib also allocates data when the format is not
    // 8.
    if (data != nullptr)
        XFree (data);

    return address;
}

} // namespace VELMOR
