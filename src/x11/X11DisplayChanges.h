#pragma once

#include <functional>
#include <memory>

namespace VELMOR
{

/** Follows changes of the screen's monitors: a resolution change, a monitor
    added, removed or moved. The RandR extension reports them
    (RRScreenChangeNotify, and RRNotify for outputs and CRTCs); the watch reads
    those reports on an X connection of its own, woken by JUCE's event loop
    only when one arrives (no polling). On each change it has JUCE read the
    displays again (JUCE itself only does so when the scale setting changes),
    then says so.

    Without a display or without RandR nothing is reported: the displays stay
    what they were at start, as JUCE alone keeps them.
*/
class X11DisplayChanges final
{
public:
    X11DisplayChanges();
    ~X11DisplayChanges();

    /** Called on the message thread after a change, once JUCE's displays are
        up to date.
    */
    std::function<void()> onChange;

private:
    void readReports();

    struct Connection;
    std::unique_ptr<Connection> connection;

    X11DisplayChanges (const X11DisplayChanges&) = delete;
    X11DisplayChanges& operator= (const X11DisplayChanges&) = delete;
};

} // namespace VELMOR
