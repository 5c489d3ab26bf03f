#pragma once

#include <functional>
#include <vector>

struct _XDisplay;

namespace juce
{
class ComponentPeer;
}

namespace VELMOR
{

/** An X connection of the program's own, beside the one JUCE reads its
    window's events from: opened the first time it is asked for, to the
    display that DISPLAY names, and closed with the object. Without a display
    it answers null every time, and whoever holds it does nothing.
*/
class X11Connection final
{
public:
    X11Connection() = default;
    ~X11Connection();

    /** The connection, opened on first use; null when the display cannot be opened. */
    _XDisplay* get();

    /** Has readReports called on the message thread whenever the server sends
        this connection something: JUCE's event loop watches its socket, so
        nothing polls; reports Xlib has already queued (read in while the
        reader waited for a reply) count too. readReports must take every
        queued report. Does nothing without a connection.
    */
    void watch (std::function<void()> readReports);

    /** The X window of a JUCE window. */
    static unsigned long windowOf (juce::ComponentPeer& peer);

    /** The 32-bit items of a window's property of the given type (atoms,
        windows, cardinals), empty when it is missing or of another type.
    */
    static std::vector<unsigned long> propertyItems (_XDisplay* display, unsigned long window, unsigned long property,
                                                     unsigned long type);

private:
    _XDisplay* display = nullptr;
    bool opened = false;
    bool watching = false;

    X11Connection (const X11Connection&) = delete;
    X11Connection& operator= (const X11Connection&) = delete;
};

} // namespace VELMOR
