#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace VELMOR
{

/** Asks the X server where the pointer is and which modifier keys are held,
    over an X connection of its own.

    JUCE's own pointer query goes through the connection its event loop reads;
    that loop only polls the socket, so an input event that the query's round
    trip pulls into Xlib's queue would wait there until the next X event. A
    separate connection never carries the window's events, so the engine's
    frequent queries cannot hold back a key or a click. It also reports the
    Shift key as it is right now.

    The connection listens to the raw input events of the whole screen
    (XInput 2) and reads them only when asked, without waiting: while no
    pointer moved and no key or button changed, it answers from its last
    reading instead of a round trip to the server, which would wake the
    process once more on every engine tick. A reading is renewed at least
    every maximumReadingAge milliseconds (a warped pointer sends no raw
    input), unless the window's own pointer reports have the pointer on it.
    Without XInput 2 every query asks the server.

    Xwayland, told apart by the server itself (its XWAYLAND extension, or the
    names "XWAYLAND..." of its RandR outputs), stops updating the position
    while the pointer is over a Wayland surface or the empty desktop: the
    position then still names the last point over an X window. There the
    pointer's crossings of a followed window (core EnterNotify and
    LeaveNotify, read on the same connection) tell whether it is inside.
    Elsewhere, and on a server without RandR and the extension, the position
    alone is the answer.
*/
class X11PointerSource final
{
public:
    struct Reading
    {
        juce::Point<int> position; ///< logical screen pixels
        bool shiftHeld = false;

        /** Where crossings decide: whether the pointer is in the followed
            window, as its last crossing said. Nothing where the position
            decides, or before the first crossing.
        */
        std::optional<bool> insideWindow;
    };

    /** Opens the connection to the display named by DISPLAY; without one,
        every query answers nothing.
    */
    X11PointerSource();
    ~X11PointerSource();

    /** Longest time (ms) a reading is answered again without asking the server. */
    static constexpr double maximumReadingAge = 500.0;

    /** Where the position cannot tell whether the pointer is in a window
        (Xwayland), follows the pointer's crossings of the peer's window from
        now on, for the readings' insideWindow. Elsewhere does nothing.
    */
    void followCrossings (juce::ComponentPeer& peer);

    /** Where crossings decide (Xwayland): the position the server keeps may
        be an old one, left when the pointer went onto a Wayland surface
        without any crossing being reported (as under kwin). Until the next
        crossing or the next pointer motion the server reports, the pointer
        counts as outside the followed window. Elsewhere does nothing.
    */
    void distrustPosition();

    /** Calls onMotion once, on the message thread, when the pointer next
        moves anywhere on the screen: the connection is watched by JUCE's
        event loop until then, and only then. Returns false (and never calls)
        without XInput 2.
    */
    bool reportNextMotion (std::function<void()> onMotion);

    /** Where crossings decide (Xwayland), calls onCrossing on the message
        thread whenever the pointer crosses into or out of the followed
        window: the toolkit, given the old position the server keeps with
        the crossing, may notice neither.
    */
    void onCrossingFollowedWindow (std::function<void (bool entered)> onCrossing);

    /** The next query asks the server: the window's own pointer events said
        the pointer moved (a warped pointer sends no raw input).
    */
    void forgetReading();

    /** The pointer and the Shift key now, or nothing when the server cannot
        be asked. windowHasPointer tells that the window's own pointer reports
        (its crossings and motion, a warp's as a mouse's) have the pointer on
        it: the pointer cannot then move unseen, and a reading is answered
        again however old, until those reports or raw input say it moved.
    */
    std::optional<Reading> query (bool windowHasPointer = false) const;

    /** The X server time of the newest pointer, key or button input of any
        device seen so far, for requests that must name the user's input that
        caused them; 0 before the first or without XInput 2.
    */
    juce::uint32 lastInputTime() const;

private:
    void handleReadable();

    struct Connection;
    std::shared_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (X11PointerSource)
};

} // namespace VELMOR
