#pragma once

#include "x11/WorkAreaRules.h"

#include <functional>
#include <memory>

namespace VELMOR
{

class X11Connection;

/** The work area the window manager keeps for windows: each monitor less what
    panels and docks reserve. Relies on the EWMH: a window manager announces
    itself with _NET_SUPPORTING_WM_CHECK and publishes _NET_WORKAREA (one
    rectangle per desktop, _NET_CURRENT_DESKTOP picks one); the docks reserve
    their strips with _NET_WM_STRUT_PARTIAL or _NET_WM_STRUT, read from the
    windows of _NET_CLIENT_LIST and, under a window manager that publishes no
    work area and lists no dock there (i3), from the top-level windows.
    WorkAreaRules turns these into each monitor's work area.

    Follows every change (a panel appearing, moving or going away, another
    desktop, a window manager starting or ending) through PropertyNotify on
    the root and on the windows that may hold struts, as the program's
    connection hands them on when they arrive (no polling).

    Without a display, or without a window manager, nothing is known and
    every monitor keeps its whole area, as without this class.
*/
class X11WorkArea final
{
public:
    /** Follows over the program's shared connection. */
    explicit X11WorkArea (X11Connection& connection);
    ~X11WorkArea();

    /** The work area within a monitor, both in the X screen's physical
        pixels; the monitor itself when nothing is known.
    */
    juce::Rectangle<int> workAreaWithin (juce::Rectangle<int> monitor) const;

    /** What the window manager and the docks say now. */
    const WorkAreaRules::Screen& screen() const noexcept { return known; }

    /** Called on the message thread when what they say has changed. */
    std::function<void()> onChange;

private:
    void update (WorkAreaRules::Screen now);

    struct Connection;
    std::unique_ptr<Connection> connection;
    WorkAreaRules::Screen known;

    X11WorkArea (const X11WorkArea&) = delete;
    X11WorkArea& operator= (const X11WorkArea&) = delete;
};

} // namespace VELMOR
