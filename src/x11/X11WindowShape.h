#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace VELMOR
{

class X11Connection;

/** Sets a window's two shapes through the X SHAPE extension: the input shape
    (which part takes pointer input; clicks on the rest fall through to what
    lies below) and the bounding shape (which part is drawn at all, how a
    window shows its transparent parts on a screen without a compositor).

    Asks over the program's shared connection, the first time a window
    needs a partial shape; a window that keeps its whole shapes never asks
    anything. A shape equal to the one last given to that window sends nothing.
    Without a display or the SHAPE extension nothing changes: the window takes
    input and is drawn everywhere, as any X window without shapes.
*/
class X11WindowShape final
{
public:
    /** Sends its requests over the given connection (shared with others). */
    explicit X11WindowShape (X11Connection& requests);
    ~X11WindowShape();

    /** Gives the peer's window its input region: rectangles in the window's
        logical pixels. A region covering the whole window restores the
        default (input everywhere).
    */
    void applyInput (juce::ComponentPeer& peer, const juce::RectangleList<int>& region);

    /** Gives the peer's window its bounding region: rectangles in the
        window's physical pixels, or nothing for the whole window (the
        default: the window is drawn everywhere).
    */
    void applyBounding (juce::ComponentPeer& peer, const std::optional<juce::RectangleList<int>>& physicalRegion);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (X11WindowShape)
};

} // namespace VELMOR
