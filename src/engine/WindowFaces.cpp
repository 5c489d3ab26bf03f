#include "engine/WindowFaces.h"

#include "engine/GhostGeometry.h"

#include <utility>

namespace VELMOR
{

WindowFaces::WindowFaces (WindowHost& window, WindowPlaces& windowPlaces, juce::String ghostLabel,
                          std::function<const Settings&()> settingsInUse)
    : host (window)
    , places (windowPlaces)
    , label (std::move (ghostLabel))
    , settings (std::move (settingsInUse))
{
}

void WindowFaces::showOpenWindow()
{
    if (paletteOpen)
        host.presentPalette (settings());
    else if (settingsOpen)
        host.presentSettings (settings());
    else
        host.presentApplication (settings());
}

void WindowFaces::showCalculator()
{
    host.presentApplication (settings());
}

void WindowFaces::showGhost()
{
    host.presentGhost (settings(), label);
}

void WindowFaces::showFrame (float frameAlpha)
{
    host.presentTransition ({}, 0.0f, frameAlpha, settings(), label);
}

void WindowFaces::openSettings()
{
    if (! settingsOpen)
        places.windowAt (host.windowBounds());

    settingsOpen = true;
    paletteOpen = false;
    places.answers().stopAwaiting();
    places.moveWindow (GhostGeometry::settingsPanelFor (places.window(), places.workAreaFor (places.window())));
    host.presentSettings (settings());
}

void WindowFaces::showPalette (bool shown)
{
    if (! settingsOpen)
        return;

    paletteOpen = shown;
    showOpenWindow();
}

void WindowFaces::closeSettings()
{
    closePanels();
    places.moveWindow (places.window());
    showCalculator();

    // The window may anchor the calculator at the panel's right edge (the
    // panel was pushed inside the screen, or moved); what it shows is where
    // the window now is, for the rows, the saved placement and the ghost.
    if (host.windowBounds() != places.window())
        places.windowMovedTo (host.windowBounds());
}

void WindowFaces::takeSnapshot()
{
    snapshot = host.captureWindowSnapshot();
}

void WindowFaces::beginShrink (juce::Rectangle<int> current, juce::Rectangle<int> ghost)
{
    host.presentTransition (snapshot, 1.0f, 1.0f, settings(), label);
    const auto from = GhostGeometry::animationStart (current);
    places.moveWindow (from);
    animateBetween (from,
                    GhostGeometry::centredOn (GhostGeometry::centreOf (from), ghost.getWidth(), ghost.getHeight()));
}

void WindowFaces::animateBetween (juce::Rectangle<int> from, juce::Rectangle<int> to)
{
    animationFrom = from;
    animationTo = to;
}

bool WindowFaces::drawFrame (EngineState state, double progress)
{
    if (state == EngineState::ghosting)
    {
        const auto e = GhostGeometry::ghostingEase (progress);
        places.moveWindow (GhostGeometry::shrinkFrame (animationFrom, animationTo, e));
        host.presentTransition (snapshot, static_cast<float> (1.0 - e), 1.0f, settings(), label);
        return false;
    }

    const auto s = GhostGeometry::smoothStep (progress);
    const auto frame = GhostGeometry::glideFrame (animationFrom, animationTo, s);

    // A window grown to its full size shows the calculator at once: the
    // last frames of the curve round to that size already, and the user
    // may be typing on it.
    if (state == EngineState::revealing && frame == animationTo)
        return true;

    places.moveWindow (frame);
    showFrame (static_cast<float> (state == EngineState::revealing ? 1.0 - s : 1.0));
    return false;
}

} // namespace VELMOR
