#pragma once

#include <functional>
#include <memory>

namespace VELMOR
{

class X11Connection;

/** Follows whether a compositing manager runs on the screen: the EWMH rule
    is that one owns the selection _NET_WM_CM_S<screen>. The XFixes extension
    reports every change of that selection's owner; the watch hears of those
    reports from the program's connection, which reads them as they arrive
    (no polling).

    Without a display it reports no compositor; without XFixes it reports
    what it found when it was made and never changes.
*/
class X11CompositorWatch final
{
public:
    /** Watches over the program's shared connection. */
    explicit X11CompositorWatch (X11Connection& connection);
    ~X11CompositorWatch();

    /** Whether a compositing manager runs, as last seen. */
    bool compositorRunning() const noexcept;

    /** Called on the message thread when a compositing manager starts or
        stops, with whether one runs now.
    */
    std::function<void (bool running)> onChange;

private:
    void ownerMayHaveChanged();

    struct Connection;
    std::unique_ptr<Connection> connection;
    bool running = false;

    X11CompositorWatch (const X11CompositorWatch&) = delete;
    X11CompositorWatch& operator= (const X11CompositorWatch&) = delete;
};

} // namespace VELMOR
