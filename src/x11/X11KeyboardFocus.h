#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VELMOR
{

class X11Connection;

/** Moves the keyboard focus to a window and back through the window manager,
    with the EWMH activation request: a _NET_ACTIVE_WINDOW client message to
    the root window, source indication 1 (an application) and the X server
    time of the user's input that asked for it, which lets it pass the window
    manager's focus-stealing prevention. Before asking, it reads the root's
    _NET_ACTIVE_WINDOW to remember which window had the focus; the focus goes
    back there only while that window is still managed (_NET_CLIENT_LIST).

    Asks over the program's shared connection. Without a
    display, or without a window manager that lists _NET_ACTIVE_WINDOW in
    _NET_SUPPORTED (a bare X server), it does nothing: the focus stays where
    the X server has it. A window manager may still refuse a request; the
    focus then stays where it is.
*/
class X11KeyboardFocus final
{
public:
    /** Asks over the given connection (shared with others). */
    explicit X11KeyboardFocus (X11Connection& requests);
    ~X11KeyboardFocus();

    /** Asks the window manager to give the peer's window the keyboard focus,
        remembering the window that holds it now. userTime is the X server
        time of the user's input that led here; without one (0) nothing is
        asked: a request must name the input that caused it.
    */
    void take (juce::ComponentPeer& peer, juce::uint32 userTime);

    /** When the peer's window holds the focus and take() remembered another
        window, asks the window manager to give the focus back to that one,
        if it is still managed. The remembered window is forgotten either way.
    */
    void giveBack (juce::ComponentPeer& peer, juce::uint32 userTime);

    /** The peer's window became active, handed the focus by the given window
        (the user switched to it or clicked it, or a program asked): the focus
        goes back there at the next giveBack(), unless a take() remembers
        another window first. None, or the peer's own window, changes nothing.
    */
    void cameFrom (juce::ComponentPeer& peer, unsigned long window);

    /** Names the time of the user's input that led to the peer's window
        (_NET_WM_USER_TIME), for the window manager's focus-stealing
        prevention and for the window's own activation requests. 0 does
        nothing.
    */
    void nameUserTime (juce::ComponentPeer& peer, juce::uint32 userTime);

    /** The X server time a launcher passed in DESKTOP_STARTUP_ID ("..._TIME<n>"),
        or 0 when there is none.
    */
    static juce::uint32 launcherTime();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (X11KeyboardFocus)
};

} // namespace VELMOR
