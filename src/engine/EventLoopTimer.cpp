/*
 * Runs a periodic callback from a timerfd: the first start registers the descriptor with JUCE's
 * Linux event loop, later starts only arm it again, and each readable event passes through
 * handleReadable() to timerCallback().
 */
#include "engine/EventLoopTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace VELMOR
{

EventLoopTimer::EventLoopTimer()
    : fd (timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
}

EventLoopTimer::~EventLoopTimer()
{
    stopTimer();

    if (watched && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::LinuxEventLoop::unregisterFdCallback (fd);

    if (fd >= 0)
        ::close (fd);
}

void EventLoopTimer::startTimer (int intervalInMilliseconds)
{
    periodMs = juce::jmax (1, intervalInMilliseconds);

    if (! watched && fd >= 0 && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { handleReadable(); });
        watched = true;
    }

    arm (periodMs);
}

void EventLoopTimer::stopTimer()
{
    periodMs = 0;
    arm (0);
}

void EventLoopTimer::arm (int milliseconds)
{
    if (fd < 0)
        return;

    // A value of 0 leaves all fields zero, which disarms the timerfd; 1500 ms becomes 1 s and
    // 500000000 ns.
    itimerspec period {};
    period.it_value.tv_sec = milliseconds / 1000;
    period.it_value.tv_nsec = (milliseconds % 1000) * 1000000L;
    period.it_interval = period.it_value;

    // Setting the time also clears the expirations not yet read.
    timerfd_settime (fd, 0, &period, nullptr);
}

void EventLoopTimer::handleReadable()
{
    std::uint64_t expirations = 0;

    // One read takes the whole expiration count, so several missed periods give one callback. A
    // stopped timer gives none.
    if (::read (fd, &expirations, sizeof (expirations)) != (ssize_t) sizeof (expirations) || periodMs == 0)
        return;

    timerCallback();
}

} // namespace VELMOR
