#pragma once

#include <juce_events/juce_events.h>

namespace VELMOR
{

/** Turns SIGTERM, the usual quit request on Linux, and SIGHUP (the terminal
    the program was started from was closed) into the same graceful quit as
    the close button. The signal handler only writes a byte into a pipe; the
    message thread reads it and asks the running application to quit.
*/
class TerminationSignalWatcher final
{
public:
    TerminationSignalWatcher();
    ~TerminationSignalWatcher();

private:
    int readEnd = -1;
    bool hangupHandled = false;

    JUCE_DECLARE_NON_COPYABLE (TerminationSignalWatcher)
};

} // namespace VELMOR
