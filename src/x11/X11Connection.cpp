/*
 * Passes the events that JUCE reads on to the subscriptions that match them. An observer,
 * installed at the first listen() with a display, feeds each event to dispatch(), which runs the
 * matching handlers and marks their subscriptions; eventsRead() then calls onEventsRead once for
 * each marked one. Subscriptions are held as plain pointers, so each takes itself out when
 * destroyed, while the connection still lives. Event masks are merged for each window, because a
 * new mask replaces the connection's old one.
 */
#include "x11/X11Connection.h"

// Has to be defined before the JUCE header below, which then brings in the X11 headers and
// juce::XWindowSystem.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <utility>

namespace VELMOR
{
namespace
{

/** The window an event reports on: for the structure events, the window
    mapped, unmapped, reparented, destroyed or configured, which differs from
    the window that was asked for them when that is its parent.
*/
unsigned long windowAbout (const XEvent& event)
{
    switch (event.type)
    {
        case MapNotify:
            return event.xmap.window;
        case UnmapNotify:
            return event.xunmap.window;
        case ReparentNotify:
            return event.xreparent.window;
        case DestroyNotify:
            return event.xdestroywindow.window;
        case ConfigureNotify:
            return event.xconfigure.window;
        case GravityNotify:
            return event.xgravity.window;
        case CirculateNotify:
            return event.xcirculate.window;
        case CreateNotify:
            return event.xcreatewindow.window;
        default:
            return event.xany.window;
    }
}

/** The atom an event names: a property's, a client message's type. */
unsigned long atomNamed (const XEvent& event)
{
    switch (event.type)
    {
        case PropertyNotify:
            return event.xproperty.atom;
        case ClientMessage:
            return event.xclient.message_type;
        default:
            return X11Connection::anyAtom;
    }
}

// Types other than these are filed under anyAtom by both listen() and atomNamed(). An atom passed
// to listen() for such a type is dropped, as a key that held it would never be matched.
bool namesAtoms (int type)
{
    return type == PropertyNotify || type == ClientMessage;
}

} // namespace

struct X11Connection::Observer final : public juce::XWindowSystem::EventObserver
{
    explicit Observer (X11Connection& c)
        : connection (c)
    {
    }

    void xEventRead (XEvent& event) override { connection.dispatch (event); }
    void xEventsRead() override { connection.eventsRead(); }

    X11Connection& connection;
};

//==============================================================================
X11Connection::Subscription::Subscription (X11Connection& c)
    : connection (c)
{
}

X11Connection::Subscription::~Subscription()
{
    connection.unsubscribed (*this);
}

void X11Connection::Subscription::listen (int type, unsigned long window, unsigned long atom, Handler handler)
{
    // Comes before the match is stored, because dispatch() passes over matches whose subscription
    // is not in the list.
    connection.subscribed (*this);
    const Key key (type, window, namesAtoms (type) ? atom : anyAtom);
    auto [from, to] = connection.matches.equal_range (key);

    for (auto it = from; it != to; ++it)
    {
        // Listening again with the same key replaces the handler, even with an empty one, so the
        // event is not handed over twice for that key.
        if (it->second.subscription == this)
        {
            it->second.handler = std::move (handler);
            return;
        }
    }

    connection.matches.emplace (key, Match{ this, std::move (handler) });
}

void X11Connection::Subscription::stopListening (int type, unsigned long window)
{
    auto& matches = connection.matches;
    // Keys sort by type, then window, then atom, so the bounds 0 and ~0ul enclose every atom for
    // this type and window, anyAtom (~0ul) included.
    const auto from = matches.lower_bound (Key (type, window, 0ul));
    const auto to = matches.upper_bound (Key (type, window, ~0ul));

    for (auto it = from; it != to;)
        it = it->second.subscription == this ? matches.erase (it) : std::next (it);
}

//==============================================================================
X11Connection::X11Connection() = default;

X11Connection::~X11Connection()
{
    // JUCE holds a plain pointer to the observer, so it is cleared before the observer is freed.
    // The window system is not created anew if it has already gone.
    if (observer != nullptr)
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            windowSystem->setEventObserver (nullptr);
}

_XDisplay* X11Connection::get()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

const X11Atoms& X11Connection::atoms()
{
    // The list is made once and kept, also when there was no display at that moment.
    if (atomList == nullptr)
        atomList = std::make_unique<X11Atoms> (get());

    return *atomList;
}

void X11Connection::subscribed (Subscription& subscription)
{
    if (! isSubscribed (&subscription))
        subscriptions.push_back (&subscription);

    // Without a display the subscription and its matches are still kept, and the next listen()
    // tries again to install the observer.
    if (observer != nullptr || get() == nullptr)
        return;

    observer = std::make_unique<Observer> (*this);
    juce::XWindowSystem::getInstance()->setEventObserver (observer.get());
}

void X11Connection::unsubscribed (Subscription& subscription)
{
    subscriptions.erase (std::remove (subscriptions.begin(), subscriptions.end(), &subscription), subscriptions.end());

    for (auto it = matches.begin(); it != matches.end();)
        it = it->second.subscription == &subscription ? matches.erase (it) : std::next (it);
}

bool X11Connection::isSubscribed (const Subscription* subscription) const
{
    return std::find (subscriptions.begin(), subscriptions.end(), subscription) != subscriptions.end();
}

void X11Connection::dispatch (XEvent& event)
{
    const auto type = event.type;
    const auto window = windowAbout (event);
    const auto atom = atomNamed (event);

    // Handlers may listen, stop or unsubscribe: those they reach are taken first.
    std::vector<Match> reached;

    const auto take = [&] (const Key& key)
    {
        auto [from, to] = matches.equal_range (key);

        for (auto it = from; it != to; ++it)
            reached.push_back (it->second);
    };

    // A PropertyNotify for atom 5 on window 9 is looked up as (9, 5), (any, 5), (9, any) and (any,
    // any). An event that names no atom already has anyAtom here, so the last two would find the
    // same matches again and call their handlers twice.
    take (Key (type, window, atom));
    take (Key (type, anyWindow, atom));

    if (atom != anyAtom)
    {
        take (Key (type, window, anyAtom));
        take (Key (type, anyWindow, anyAtom));
    }

    for (auto& match : reached)
    {
        // An earlier handler may have destroyed this subscription, so its pointer is looked up in
        // the list before it is followed. A match removed by stopListening() during this event is
        // still delivered.
        if (! isSubscribed (match.subscription))
            continue;

        // Marked before the handler runs, since the handler may destroy the subscription.
        match.subscription->heard = true;

        if (match.handler)
            match.handler (event);
    }
}

void X11Connection::eventsRead()
{
    // Works on a copy of the list because callbacks may add or remove subscriptions. The
    // membership test comes first, as the pointer may be stale; the mark is cleared before the
    // callback, so an event dispatched meanwhile counts for the next round.
    for (auto* subscription : std::vector<Subscription*> (subscriptions))
        if (isSubscribed (subscription) && std::exchange (subscription->heard, false) && subscription->onEventsRead)
            subscription->onEventsRead();
}

void X11Connection::selectInput (unsigned long window, long mask)
{
    auto* display = get();

    if (display == nullptr || window == None)
        return;

    const auto known = selectedInput.find (window);
    auto selected = known != selectedInput.end() ? known->second : 0L;

    // What JUCE (or anyone on this connection) asked of the window stays:
    // a new mask replaces the connection's old one.
    if (known == selectedInput.end())
    {
        XWindowAttributes attributes{};

        if (XGetWindowAttributes (display, window, &attributes) != 0)
            selected = attributes.your_event_mask;
    }

    // With a remembered mask of binary 101, asking for 100 ends here, while asking for 010 sends
    // 111. A window's first request always goes on, so that its mask is remembered.
    if ((selected | mask) == selected && known != selectedInput.end())
        return;

    selectedInput[window] = selected | mask;
    XSelectInput (display, window, selected | mask);
    // XSelectInput only queues the request; the flush sends it now.
    XFlush (display);
}

void X11Connection::forgetWindow (unsigned long window)
{
    // Drops the remembered mask and sends nothing to the server. A later selectInput() for the
    // same id reads the mask afresh, which matters because the server can reuse ids.
    selectedInput.erase (window);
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

    // The length is counted in 32-bit units, so at most 4096 items are read. The call also
    // succeeds when the property is missing or of another type, hence the checks on type and
    // format.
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

    // Xlib may have allocated data even when the type or format was refused, so it is freed
    // outside the branch above.
    if (data != nullptr)
        XFree (data);

    return items;
}

} // namespace VELMOR
