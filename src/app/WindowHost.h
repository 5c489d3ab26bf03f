#pragma once

#include "app/RevealCause.h"
#include "persistence/Settings.h"

#include <juce_graphics/juce_graphics.h>

namespace VELMOR
{

/** The window operations the ghost engine drives. Every rectangle and point
    is in screen coordinates. The main window implements it; tests use fakes.
*/
class WindowHost
{
public:
    virtual ~WindowHost() = default;

    virtual juce::Rectangle<int> windowBounds() const = 0;
    virtual void setWindowBounds (juce::Rectangle<int> bounds) = 0;

    /** A picture of the content as it paints now, or a null image. */
    virtual juce::Image captureWindowSnapshot() = 0;

    virtual void presentApplication (const Settings& settings) = 0;
    virtual void presentSettings (const Settings& settings) = 0;
    virtual void presentPalette (const Settings& settings) = 0;
    virtual void presentTransition (const juce::Image& image, float imageAlpha, float frameAlpha,
                                    const Settings& settings, const juce::String& label) = 0;
    virtual void presentGhost (const Settings& settings, const juce::String& label) = 0;

    virtual void setWindowResizable (bool resizable) = 0;

    /** True when the pointer is over the window's active hit area. */
    virtual bool pointerIsInsideWindow() const = 0;
    virtual juce::Point<int> pointerScreenPosition() const = 0;

    /** The pointer's position asked of the window system now. The position
        above may be answered from a recent reading, which misses a pointer
        moved without input since (warped by a program); this one is for
        the points later positions are compared with.
    */
    virtual juce::Point<int> pointerScreenPositionNow() { return pointerScreenPosition(); }

    /** True when the window's own pointer reports (pointerEntered) tell
        whenever the pointer comes over its active area, as the X server
        sees it: then a pointer position that merely falls inside the window
        opens nothing (a shell's overview or menu may cover the window
        without any window of its own above it). False where the window is
        cut to its painted pixels and its see-through inside takes no
        pointer: there the engine looks at the position itself.
    */
    virtual bool pointerReportsCoverWindow() const = 0;

    /** True while the window's own pointer reports have the pointer over it
        (it entered and has not left since).
    */
    virtual bool pointerReportedOverWindow() const = 0;

    /** A ghost whose pointer came to rest stops looking at it: this arranges
        for the engine to hear of the pointer coming onto the window. Where
        the window takes the pointer over its whole active area, its own
        pointer reports (pointerEntered) do that; elsewhere the window system
        reports the pointer's next motion anywhere on the screen, once,
        through Engine::pointerMovedOnScreen. Returns false when neither can
        be had: the engine then keeps looking at the pointer itself.
    */
    virtual bool watchPointerMotion() = 0;

    /** The window starts growing back from its ghost. A reveal by the user's
        pointer asks for the keyboard focus, so that what the user types next
        reaches the window; any other reveal leaves the focus where it is.
    */
    virtual void windowRevealing (RevealCause cause) = 0;

    /** The window starts shrinking into its ghost. When it took the keyboard
        focus at its reveal and still holds it, the focus goes back to the
        window that had it before (if that still exists).
    */
    virtual void windowGhosting() = 0;
};

} // namespace VELMOR
