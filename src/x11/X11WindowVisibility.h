#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

namespace juce
{
class ComponentPeer;
}

namespace VELMOR
{

class X11Connection;

/** Tells whether the user can see the window, asking the X server (over the
    program's shared connection) rather than comparing rectangles.

    A window is shown when the X server has it viewable (mapped, and its
    window manager's frame too), the window manager does not have it
    minimised (_NET_WM_STATE_HIDDEN) or iconic (WM_STATE) and it lies on the
    current desktop
    (_NET_WM_DESKTOP against the root's _NET_CURRENT_DESKTOP, where the
    window manager publishes both). Under the pointer, it must also be on
    top there: the top-level window the X server finds under the pointer is
    the window's own, or lies below it in the stacking order. A window cut
    to its painted pixels (no compositor) takes no pointer in its
    see-through parts; there the window found is one below it, or none.
    Anything of the user's above it at that point (a full-screen window, a
    menu, a shell's overview drawn over everything) hides it; another copy
    of the program does not (the copies settle among themselves which one
    the pointer opens).

    Without a display every answer is yes: nothing can be asked.
*/
class X11WindowVisibility final
{
public:
    /** Asks over the given connection (shared with others). */
    explicit X11WindowVisibility (X11Connection& requests);
    ~X11WindowVisibility();

    /** Whether the peer's window is viewable, not minimised and on the current desktop. */
    bool isShown (juce::ComponentPeer& peer);

    /** Whether the window manager has the peer's window minimised (_NET_WM_STATE_HIDDEN). */
    bool isMinimised (juce::ComponentPeer& peer);

    /** Where the X server has the peer's window now, in physical pixels of
        the screen; nothing without a display.
    */
    std::optional<juce::Rectangle<int>> physicalBounds (juce::ComponentPeer& peer);

    /** Whether the peer's window is shown and on top where the pointer is,
        pointer being where it is now. The answer is kept while the pointer
        stays there and the server reports nothing that can change it (a
        window moved, restacked, mapped or unmapped, a property changed, the
        pointer crossed a window or moved over one).
    */
    bool isSeenUnderPointer (juce::ComponentPeer& peer, juce::Point<int> pointer);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    X11WindowVisibility (const X11WindowVisibility&) = delete;
    X11WindowVisibility& operator= (const X11WindowVisibility&) = delete;
};

} // namespace VELMOR
