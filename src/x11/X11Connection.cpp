#include "x11/X11Connection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace VELMOR
{

X11Connection::~X11Connection()
{
    if (watching)
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));

    if (display != nullptr)
        XCloseDisplay (display);
}

_XDisplay* X11Connection::get()
{
    if (! opened)
    {
        opened = true;
        display = XOpenDisplay (nullptr);
    }

    return display;
}

void X11Connection::watch (std::function<void()> readReports)
{
    if (get() == nullptr || watching)
        return;

    watching = true;
    const auto fd = ConnectionNumber (display);
    juce::LinuxEventLoop::registerFdCallback (fd, [read = std::move (readReports)] (int) { read(); });

    // Reports that came in while a reader waited for a reply (a property it
    // read) wait in Xlib's queue, where poll() does not see them: without
    // this check they would wait for the next report from the server, which
    // may never come (a window restored as the desktop stops being shown,
    // with nothing moving after it).
    juce::LinuxEventLoop::registerPendingInputCheck (fd, [connection = display]
                                                     { return XEventsQueued (connection, QueuedAlready) > 0; });
}

unsigned long X11Connection::windowOf (juce::ComponentPeer& peer)
{
    return static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
}

std::vector<unsigned long> X11Connection::propertyItems (_XDisplay* display, unsigned long window,
                                                         unsigned long property, unsigned long type)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;

    if (XGetWindowProperty (display, window, property, 0, 4096, False, type, &actualType, &actualFormat, &count,
                            &remaining, &data) == Success &&
        actualType == type && actualFormat == 32 && data != nullptr)
    {
        // Xlib hands each 32-bit item over in a long, sign-extended where a
        // long is wider: 0xFFFFFFFF (a sticky window's desktop) would come
        // back as ~0ul. Only the low 32 bits are the item.
        const auto* values = reinterpret_cast<const unsigned long*> (data);

        for (unsigned long i = 0; i < count; ++i)
            items.push_back (values[i] & 0xFFFFFFFFul);
    }

    if (data != nullptr)
        XFree (data);

    return items;
}

} // namespace VELMOR
