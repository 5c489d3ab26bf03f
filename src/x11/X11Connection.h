#pragma once

#include "x11/X11Atoms.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace juce
{
class ComponentPeer;
}

namespace VELMOR
{

/** The program's way to the X server: JUCE's own connection, which JUCE's
    event loop reads, so that the program is one client of the server and not
    one for each thing it follows. Without a display every answer is null,
    and whoever holds it does nothing.

    The parts of the program that follow the server's reports (the root's
    properties, the window manager's messages, RandR and XFixes reports)
    subscribe here to the events they asked the server for: every event JUCE
    reads is handed, on the message thread and before JUCE handles it, to the
    subscriptions that match its type, the window it is about and (a
    property change, a client message) the atom it names; each subscription
    that had one is then told once that the events that had arrived are all
    read. Events that a question's round trip pulls into Xlib's queue are
    read before the event loop sleeps again.
*/
class X11Connection final
{
public:
    /** In a subscription's match: any window, any atom. */
    static constexpr unsigned long anyWindow = ~0ul, anyAtom = ~0ul;

    /** One part's share of the events: those that match what it listens to.
        Each is handed to the handler given with its match as it is read (an
        XInput 2 event's data already fetched); once every event that had
        arrived is read, onEventsRead is called if any of them was this
        subscription's, the time to act on what they said, once. It stops
        hearing when destroyed, which must be before the connection is.
    */
    class Subscription final
    {
    public:
        using Handler = std::function<void (_XEvent&)>;

        explicit Subscription (X11Connection& connection);
        ~Subscription();

        /** Hears the events of a type (a core one, or an extension's event
            base plus its number) about a window (anyWindow: about any) that,
            for PropertyNotify and ClientMessage, name an atom (the property,
            the message type; anyAtom: any). The window an event is about is
            the one it reports on: the window mapped, unmapped, reparented,
            destroyed or configured, whichever window was asked for its
            structure.
        */
        void listen (int type, unsigned long window, unsigned long atom = anyAtom, Handler handler = {});

        /** Stops hearing the events of a type about a window, whatever atoms they name. */
        void stopListening (int type, unsigned long window);

        /** Called once the events that had arrived are read, when one of them was heard here. */
        std::function<void()> onEventsRead;

    private:
        friend class X11Connection;

        X11Connection& connection;
        bool heard = false;

        JUCE_DECLARE_NON_COPYABLE (Subscription)
    };

    X11Connection();
    ~X11Connection();

    /** The connection; null without a display. */
    _XDisplay* get();

    /** The atoms the program names, interned on this connection the first
        time they are asked for; all None without a display.
    */
    const X11Atoms& atoms();

    /** Adds to the events this connection asks of a window; what other parts
        (JUCE's included) asked of it stays asked. Does nothing without a
        connection.
    */
    void selectInput (unsigned long window, long mask);

    /** Stops asking for the events of a window that is gone or no longer followed. */
    void forgetWindow (unsigned long window);

    /** The X window of a JUCE window. */
    static unsigned long windowOf (juce::ComponentPeer& peer);

    /** The 32-bit items of a window's property of the given type (atoms,
        windows, cardinals), empty when it is missing or of another type.
    */
    static std::vector<unsigned long> propertyItems (_XDisplay* display, unsigned long window, unsigned long property,
                                                     unsigned long type);

private:
    struct Observer;

    /** An event's type, the window it is about and the atom it names. */
    using Key = std::tuple<int, unsigned long, unsigned long>;

    struct Match
    {
        Subscription* subscription;
        Subscription::Handler handler;
    };

    void dispatch (_XEvent& event);
    void eventsRead();
    void subscribed (Subscription& subscription);
    void unsubscribed (Subscription& subscription);
    bool isSubscribed (const Subscription* subscription) const;

    std::unique_ptr<Observer> observer;
    std::unique_ptr<X11Atoms> atomList;
    std::map<unsigned long, long> selectedInput;

    /** The subscriptions in the order they first listened, and what each listens to. */
    std::vector<Subscription*> subscriptions;
    std::multimap<Key, Match> matches;

    JUCE_DECLARE_NON_COPYABLE (X11Connection)
};

} // namespace VELMOR
