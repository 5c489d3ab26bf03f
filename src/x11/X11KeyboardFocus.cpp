/*
 * Asks the window manager for focus changes and remembers one window to return to. take() and
 * cameFrom() fill that memory, and giveBack() consumes it, then notes where the focus went in case
 * a take() follows before the window manager has acted. Both requests first go through
 * managerActivates(), which also sets up the display and root that the other helpers use
 * unchecked.
 */
#include "x11/X11KeyboardFocus.h"

#include "x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace VELMOR
{
namespace
{

bool contains (const std::vector<unsigned long>& items, unsigned long value)
{
    return std::find (items.begin(), items.end(), value) != items.end();
}

} // namespace

struct X11KeyboardFocus::Connection
{
    /** The connection; null without a display. */
    ::Display* get()
    {
        // Display and root are set together on the first success; while the shared connection has
        // no display, each call tries again.
        if (display == nullptr && (display = x.get()) != nullptr)
            root = DefaultRootWindow (display);

        return display;
    }

    /** Whether a window manager runs that takes activation requests. */
    bool managerActivates()
    {
        return get() != nullptr &&
               contains (X11Connection::propertyItems (display, root, atoms().netSupported, XA_ATOM),
                         atoms().netActiveWindow);
    }

    /** The window that has the focus as the window manager says, or None. */
    ::Window active()
    {
        const auto items = X11Connection::propertyItems (display, root, atoms().netActiveWindow, XA_WINDOW);
        return items.empty() ? None : static_cast<::Window> (items.front());
    }

    bool isManaged (::Window window)
    {
        return contains (X11Connection::propertyItems (display, root, atoms().netClientList, XA_WINDOW), window);
    }

    void requestActivation (::Window window, juce::uint32 userTime, ::Window requestorsActive)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.send_event = True;
        event.xclient.display = display;
        event.xclient.window = window;
        event.xclient.message_type = atoms().netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // source indication: an application
        event.xclient.data.l[1] = static_cast<long> (userTime);
        event.xclient.data.l[2] = static_cast<long> (requestorsActive);

        // Sent to the root with the substructure masks, the message reaches the window manager,
        // which selects for them there. No reply is awaited, so the flush is what gets it out now.
        XSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush (display);
    }

    const X11Atoms& atoms() { return x.atoms(); }

    explicit Connection (X11Connection& shared)
        : x (shared)
    {
    }

    X11Connection& x;
    ::Display* display = nullptr;
    ::Window root = None;
    ::Window previous = None;     ///< where the focus goes back to
    ::Window handedBackTo = None; ///< where it went back to last, until the next take
};

X11KeyboardFocus::X11KeyboardFocus (X11Connection& requests)
    : connection (std::make_unique<Connection> (requests))
{
}

X11KeyboardFocus::~X11KeyboardFocus() = default;

void X11KeyboardFocus::take (juce::ComponentPeer& peer, juce::uint32 userTime)
{
    const auto window = X11Connection::windowOf (peer);

    if (window == None || userTime == 0 || ! connection->managerActivates())
        return;

    // Focus handed back a moment ago may not have left this window yet: the
    // window it was handed to is the one to return to later.
    const auto active = connection->active();
    // Suppose giveBack() sent the focus from window 7 to 5 and take() for 7 runs while 7 is still
    // active: handedBackTo is 5, so 5 becomes previous and 7 is requested again. Returning early
    // because 7 looks active would let the pending hand-over win.
    const auto handedBackTo = std::exchange (connection->handedBackTo, None);

    if (active == window && handedBackTo == None)
        return;

    connection->previous = active == window ? handedBackTo : active;
    connection->requestActivation (window, userTime, None);
}

void X11KeyboardFocus::giveBack (juce::ComponentPeer& peer, juce::uint32 userTime)
{
    const auto window = X11Connection::windowOf (peer);
    // Cleared before the checks, so a call that asks for nothing still forgets the window.
    const auto previous = std::exchange (connection->previous, None);

    if (window == None || previous == None || userTime == 0 || ! connection->managerActivates())
        return;

    // If the focus has already moved to some other window, it is left there.
    if (connection->active() != window || ! connection->isManaged (previous))
        return;

    connection->requestActivation (previous, userTime, window);
    connection->handedBackTo = previous;
}

void X11KeyboardFocus::cameFrom (juce::ComponentPeer& peer, unsigned long window)
{
    if (window != None && window != X11Connection::windowOf (peer))
        connection->previous = static_cast<::Window> (window);
}

void X11KeyboardFocus::nameUserTime (juce::ComponentPeer& peer, juce::uint32 userTime)
{
    const auto window = X11Connection::windowOf (peer);
    auto* display = connection->get();

    if (window == None || userTime == 0 || display == nullptr)
        return;

    // Xlib reads format 32 data as an array of long, even where long has 64 bits, so the address
    // of a 32-bit variable would not do.
    const long value = static_cast<long> (userTime);
    XChangeProperty (display, window, connection->atoms().netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&value), 1);
    XFlush (display);
}

juce::uint32 X11KeyboardFocus::launcherTime()
{
    const auto id = juce::SystemStats::getEnvironmentVariable ("DESKTOP_STARTUP_ID", {});
    const auto at = id.lastIndexOf ("_TIME");

    if (at < 0)
        return 0;

    // Skips the five characters of "_TIME": in "app_TIME123" it is found at 3, and the digits
    // start at 8.
    const auto digits = id.substring (at + 5);

    // The largest 32-bit time, 4294967295, has ten digits. Larger ten-digit numbers wrap in the
    // mask below, so 4294967297 gives 1.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 10)
        return 0;

    return static_cast<juce::uint32> (digits.getLargeIntValue() & 0xFFFFFFFF);
}

} // namespace VELMOR
