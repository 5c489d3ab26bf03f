#include "app/CommandLine.h"
#include "app/VELMORApplication.h"
#include "x11/XDisplayCheck.h"

#include <iostream>

JUCE_CREATE_APPLICATION_DEFINE (VELMOR::VELMORApplication)

// START_JUCE_APPLICATION's main, preceded by the command line, whose options
// need no display, and by the display check: JUCE itself would wait forever
// for a display it cannot open.
extern "C" int main (int argc, char* argv[])
{
    const VELMOR::CommandLine commandLine (argc, argv);

    if (commandLine.getRequest() != VELMOR::CommandLine::Request::startApplication)
        return commandLine.execute (std::cout, std::cerr);

    if (! VELMOR::XDisplayCheck::displayCanBeOpened())
        return 1;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
