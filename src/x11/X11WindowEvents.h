#pragma once

#include <functional>
#include <memory>

namespace juce
{
class ComponentPeer;
}

namespace VELMOR
{

class X11Connection;

/** Follows what the window manager does with the window, from the events the
    program's connection hands on as the server reports them (no polling):
    - a request to activate the window from a task bar, a pager or a dock
      (an EWMH _NET_ACTIVE_WINDOW message naming the window with a source
      other than an application's: the program's own requests say they come
      from an application);
    - which window the window manager has active (the root's
      _NET_ACTIVE_WINDOW), whenever it changes;
    - the window being mapped, unmapped, minimised or restored, or the
      current desktop changing;
    - the desktop being shown (every window hidden) or no longer;
    - the window being reparented, as when a window manager starts, stops
      or is replaced.

    Without a display nothing is ever reported.
*/
class X11WindowEvents final
{
public:
    /** Follows over the program's shared connection. */
    explicit X11WindowEvents (X11Connection& connection);
    ~X11WindowEvents();

    /** Starts following the peer's window. */
    void follow (juce::ComponentPeer& peer);

    /** The user asked the window manager to activate the window. */
    std::function<void()> onActivationRequest;

    /** The root's active window changed; true when it is the followed
        window. notTheUsersChoice tells, for the followed window becoming
        active, that the user did not pick it: a program asked for it a
        moment before (another window handing the focus back, say), the
        focus came back to it after it had gone to no window (a shell's
        overview or menu closing), or the window manager handed it on
        because the window that had it went away (closed or minimised).
        For either way, it tells that the window manager moved the focus
        while showing the desktop or as it stopped (the windows it had
        hidden coming back).
    */
    std::function<void (bool followedIsActive, bool notTheUsersChoice)> onActiveWindowChanged;

    /** How long (ms) a program's request to activate the window explains
        the window becoming active.
    */
    static constexpr double programRequestTime = 1000.0;

    /** The window was mapped, unmapped, minimised or restored, or the desktop changed. */
    std::function<void()> onShownChanged;

    /** The desktop started or stopped being shown, every window hidden
        (the root's _NET_SHOWING_DESKTOP, as a panel's "show desktop"
        button sets it).
    */
    std::function<void (bool shown)> onDesktopShownChanged;

    /** The window got a new parent: a window manager took it or let it go. */
    std::function<void()> onReparented;

    /** Whether the desktop is being shown now, as last reported. */
    bool desktopShown() const noexcept;

    /** The window that was active before the followed window last became
        active (None when none was, or the focus came back from none).
    */
    unsigned long windowActiveBefore() const noexcept;

private:
    void reportsRead();

    struct Connection;
    std::unique_ptr<Connection> connection;

    X11WindowEvents (const X11WindowEvents&) = delete;
    X11WindowEvents& operator= (const X11WindowEvents&) = delete;
};

} // namespace VELMOR
