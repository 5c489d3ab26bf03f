#pragma once

#include "app/ApplicationDescriptor.h"
#include "app/WindowHost.h"

namespace VELMOR
{

/** The ghost engine: drives the main window between its full face and its
    ghost, only through WindowHost. The window owns it and reports the
    pointer, its own moves and the global ghost command to it.

    This is the window-facing surface of the engine; its state machine is
    built on top of it.
*/
class Engine
{
public:
    Engine (WindowHost& host, ApplicationDescriptor descriptor);
    virtual ~Engine();

    /** The pointer is over the window's active hit area (screen coordinates). */
    void pointerEntered (juce::Point<int> screenPosition);

    /** The window moved or was resized. */
    void windowBoundsChanged();

    /** Ghosts every running copy, this one included. */
    void globalGhostCommand();

private:
    WindowHost& host;
    ApplicationDescriptor descriptor;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace VELMOR
