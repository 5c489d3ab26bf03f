/*
 * Ties the window's life to JUCE's callbacks: created in initialise, once the GUI is running, and
 * destroyed in shutdown, before the application object itself goes away.
 */
#include "BareWindowApplication.h"

namespace VELMOR
{

const juce::String BareWindowApplication::getApplicationName()
{
    return "Bare Window";
}

const juce::String BareWindowApplication::getApplicationVersion()
{
    return "1.0.0";
}

bool BareWindowApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void BareWindowApplication::initialise (const juce::String&)
{
    window = std::make_unique<BareWindow>();
}

void BareWindowApplication::shutdown()
{
    window = nullptr;
}

} // namespace VELMOR

START_JUCE_APPLICATION (VELMOR::BareWindowApplication)
