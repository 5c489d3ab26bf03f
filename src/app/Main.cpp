#include "app/VELMORApplication.h"
#include "app/XDisplayCheck.h"

JUCE_CREATE_APPLICATION_DEFINE (VELMOR::VELMORApplication)

// START_JUCE_APPLICATION's main, preceded by the display check: JUCE itself
// would wait forever for a display it cannot open.
extern "C" int main (int argc, char* argv[])
{
    if (! VELMOR::XDisplayCheck::displayCanBeOpened())
        return 1;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
