#pragma once

#include "x11/X11Atoms.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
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
    listen here: every event JUCE reads is handed to each listener on the
    message thread, before JUCE handles it, and each is told once the events
    that had arrived are all read. Events that a question's round trip pulls
    into Xlib's queue are read before the event loop sleeps again.
*/
class X11Connection final
{
public:
    /** Receives the events the server sends, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** One event; an XInput 2 event's data is already fetched (and freed
            after every listener had it).
        */
        virtual void handleEvent (_XEvent& event) = 0;

        /** Every event that had arrived has been handed out: the time to act
            on what they said, once.
        */
        virtual void eventsRead() {}
    };

    X11Connection();
    ~X11Connection();

    /** The connection; null without a display. */
    _XDisplay* get();

    /** The atoms the program names, interned on this connection the first
        time they are asked for; all None without a display.
    */
    const X11Atoms& atoms();

    /** Starts handing events to the listener. */
    void addListener (Listener& listener);
    void removeListener (Listener& listener);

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

    std::unique_ptr<Observer> observer;
    std::unique_ptr<X11Atoms> atomList;
    juce::ListenerList<Listener> listeners;
    std::map<unsigned long, long> selectedInput;

    JUCE_DECLARE_NON_COPYABLE (X11Connection)
};

} // namespace VELMOR
