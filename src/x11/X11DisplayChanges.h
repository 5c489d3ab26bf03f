#pragma once

#include <functional>
#include <memory>

namespace VELMOR
{

class X11Connection;

/** Follows changes of the screen's monitors: a resolution change, a monitor
    added, removed or moved. The RandR extension reports them
    (RRScreenChangeNotify, and RRNotify for outputs and CRTCs); the program's
    connection hands those reports on as they arrive (no polling). On each change it has JUCE read the
    displays again (JUCE itself only does so when the scale setting changes),
    then says so.

    Without a display or without RandR nothing is reported: the displays stay
    what they were at start, as JUCE alone keeps them.
*/
class X11DisplayChanges final
{
public:
    /** Follows over the program's shared connection. */
    explicit X11DisplayChanges (X11Connection& connection);
    ~X11DisplayChanges();

    /** Called on the message thread after a change, once JUCE's displays are
        up to date.
    */
    std::function<void()> onChange;

private:
    void monitorsChanged();

    struct Connection;
    std::unique_ptr<Connection> connection;

    X11DisplayChanges (const X11DisplayChanges&) = delete;
    X11DisplayChanges& operator= (const X11DisplayChanges&) = delete;
};

} // namespace VELMOR
