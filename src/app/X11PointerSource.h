#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
*/
class X11PointerSource final
{
public:
    struct Reading
    {
        juce::Point<int> position; ///< logical screen pixels
        bool shiftHeld = false;
    };

    /** Opens the connection to the display named by DISPLAY; without one,
        every query answers nothing.
    */
    X11PointerSource();
    ~X11PointerSource();

    /** The pointer and the Shift key now, or nothing when the server cannot be asked. */
    std::optional<Reading> query() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (X11PointerSource)
};

} // namespace VELMOR
