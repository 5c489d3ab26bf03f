#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VELMOR
{

/** Sets which part of a window takes pointer input (the X shape extension's
    input shape), so that clicks on the rest fall through to whatever lies
    below. Works over an X connection of its own, opened the first time a
    window needs a partial shape; a window that always takes input everywhere
    never opens it. Without the extension or a display nothing changes.
*/
class X11InputShape final
{
public:
    X11InputShape();
    ~X11InputShape();

    /** Gives the peer's window the input region: rectangles in the window's
        logical pixels. A region covering the whole window restores the
        window's default shape. Does nothing when the region is the one last
        given to that window.
    */
    void apply (juce::ComponentPeer& peer, const juce::RectangleList<int>& region);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (X11InputShape)
};

} // namespace VELMOR
