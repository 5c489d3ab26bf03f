/*
 * Carries termination signals from handler context to the message loop over a pipe. The
 * constructor registers the reading callback before it installs any handler, and the destructor
 * restores the default actions before it closes the pipe, so a handler never meets a missing
 * reader or a closed descriptor. The write end is a single variable for the whole process, because
 * a plain signal handler receives no object pointer.
 */
#include "TerminationSignalWatcher.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace VELMOR
{
namespace
{

int signalWriteEnd = -1;

extern "C" void writeTerminationByte (int)
{
    const char byte = 1;
    if (signalWriteEnd >= 0) [[maybe_unused]]
        auto written = ::write (signalWriteEnd, &byte, 1);
}

} // namespace

TerminationSignalWatcher::TerminationSignalWatcher()
{
    int ends[2];
    // Non-blocking ends matter twice: the draining loop below returns once the pipe is empty, and
    // a full pipe cannot hang the handler.
    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;

    readEnd = ends[0];
    signalWriteEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd,
                                              [] (int fd)
                                              {
                                                  char buffer[16];
                                                  // Emptying the pipe first folds several quick
                                                  // signals into one quit request.
                                                  while (::read (fd, buffer, sizeof (buffer)) > 0)
                                                  {
                                                  }

                                                  if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                      app->systemRequestedQuit();
                                              });

    struct sigaction action
    {
    };
    action.sa_handler = writeTerminationByte;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGTERM, &action, nullptr);

    // Started with hangups ignored (nohup), the program keeps running when
    // its terminal closes.
    struct sigaction hangup
    {
    };

    if (::sigaction (SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
    {
        ::sigaction (SIGHUP, &action, nullptr);
        hangupHandled = true;
    }
}

TerminationSignalWatcher::~TerminationSignalWatcher()
{
    // Still -1 when the pipe could not be made; no handler was installed then.
    if (readEnd < 0)
        return;

    ::signal (SIGTERM, SIG_DFL);

    if (hangupHandled)
        ::signal (SIGHUP, SIG_DFL);

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (signalWriteEnd);
    signalWriteEnd = -1;
}

} // namespace VELMOR
