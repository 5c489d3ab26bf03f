#pragma once

#include "app/WindowHost.h"
#include "engine/EngineState.h"
#include "engine/WindowPlaces.h"
#include "persistence/Settings.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace VELMOR
{

/** What the engine's window shows: the calculator, the settings panel or
    the palette over it, the ghost, or a frame of a transition between them.

    It keeps whether the settings panel (and the palette in it) is open, the
    picture of the window its shrink fades out, and the two rectangles the
    running animation goes between, and draws the animation's frames.
*/
class WindowFaces final
{
public:
    /** Faces for this window, which moves through `places`, with the ghost's
        label and the settings in use (read afresh at each use).
    */
    WindowFaces (WindowHost& window, WindowPlaces& places, juce::String ghostLabel,
                 std::function<const Settings&()> settings);

    /** The settings panel (or the palette in it) is open over the calculator. */
    bool isSettingsOpen() const noexcept { return settingsOpen; }

    /** Shows the face of the open window: the calculator, or the panel or the palette that is open. */
    void showOpenWindow();

    /** Shows the calculator. */
    void showCalculator();

    /** Shows the ghost. */
    void showGhost();

    /** Shows the transition face without a picture, its frame at this alpha. */
    void showFrame (float frameAlpha = 1.0f);

    /** Opens the settings panel over the calculator: the window takes the
        panel's place, and the calculator's place is kept for its return.
    */
    void openSettings();

    /** Shows the palette in the open settings panel, or goes back from it. */
    void showPalette (bool shown);

    /** Closes the settings panel back to the calculator, at the calculator's
        place or where the window anchors it.
    */
    void closeSettings();

    /** Neither the panel nor the palette is open any more. */
    void closePanels() noexcept { settingsOpen = paletteOpen = false; }

    /** Takes a picture of the window for its shrink; forgets it. */
    void takeSnapshot();
    void dropSnapshot() { snapshot = {}; }

    /** Starts the shrink of the window from `current` into a ghost of this
        size: shows the picture taken, whole, at the shrink's first frame.
    */
    void beginShrink (juce::Rectangle<int> current, juce::Rectangle<int> ghost);

    /** The running animation goes between these rectangles. */
    void animateBetween (juce::Rectangle<int> from, juce::Rectangle<int> to);
    juce::Rectangle<int> animationEnd() const noexcept { return animationTo; }

    /** Draws the frame of the animation of `state` (ghosting, settling or
        revealing) at this point of its phase (0 to 1, or beyond). Returns
        true, drawing nothing, once a growing window has reached its full size.
    */
    bool drawFrame (EngineState state, double progress);

private:
    WindowHost& host;
    WindowPlaces& places;
    juce::String label;
    std::function<const Settings&()> settings;
    bool settingsOpen = false;
    bool paletteOpen = false;
    juce::Image snapshot;
    juce::Rectangle<int> animationFrom;
    juce::Rectangle<int> animationTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowFaces)
};

} // namespace VELMOR
