/*
 * Ties the lifetimes of the signal watcher, the accessibility backend and the main window to the
 * application's start and end. They are built in that order and released in reverse, so the window
 * goes while the other two still exist. A quit request only ends the message loop; JUCE then calls
 * shutdown.
 */
#include "VELMORApplication.h"

#include "MainWindow.h"
#include "TerminationSignalWatcher.h"
#include "a11y/AtspiBackend.h"
#include "x11/X11AccessibilityBus.h"

namespace VELMOR
{
VELMORApplication::VELMORApplication() = default;
// Defined here, where the types the header only forward-declares are complete, as unique_ptr needs
// to delete them.
VELMORApplication::~VELMORApplication() = default;

const juce::String VELMORApplication::getApplicationName()
{
    return "VELMOR Calculator";
}

const juce::String VELMORApplication::getApplicationVersion()
{
    return JUCE_APPLICATION_VERSION_STRING;
}

bool VELMORApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void VELMORApplication::initialise (const juce::String&)
{
    terminationWatcher = std::make_unique<TerminationSignalWatcher>();
    accessibility = std::make_unique<AtspiBackend> (
        getApplicationName(), AtspiBusAddress::find ([] { return X11AccessibilityBus::rootWindowAddress(); }));

    auto window = std::make_unique<MainWindow>();
    std::swap (mainWindow, window);
}

void VELMORApplication::shutdown()
{
    mainWindow.reset();
    accessibility.reset();
    terminationWatcher.reset();
}

void VELMORApplication::anotherInstanceStarted (const juce::String&) {}

void VELMORApplication::systemRequestedQuit()
{
    quit();
}

} // namespace VELMOR
