// How long a healthy copy waits for the occupancy locks when many copies run
// at once: each child process acts as one ghost at the engine's rates (an
// overlap check every 250 ms, a hover check on every 33 ms tick as while the
// pointer rests on a ghost that may not open, heartbeats), and times how long
// each operation waits for its first lock (entered without limit here). The
// longest waits tell how long a bounded lock wait must be to never give up on
// a healthy holder.
//
//   LockWaitBench [copies=16] [seconds=20] [heavy]
//
// With "heavy" every copy also rewrites its row on every tick (30 writes a
// second, eight times what the program does), as a load far above the real one.
//
// Prints the median, 99th and 99.9th percentile and the longest wait over all
// copies, and how many waits reached the brief wait of the program.

#include "occupancy/GhostRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace VELMOR;

double milliseconds()
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** One copy: runs for the given time and writes its operation times, in
    microseconds, to the pipe.
*/
void runCopy (int index, double seconds, bool heavy, int output)
{
    GhostRegistry registry ("org.velmor.calculator");
    const juce::Rectangle<int> area{ 0, 0, 1920, 1080 };
    const juce::Rectangle<int> ghost{ (index % 8) * 230, (index / 8) * 320, 210, 310 };
    std::vector<float> times;
    int unavailable = 0;

    // The operation enters the lock again inside, which a held lock grants at once.
    const auto timed = [&] (UserInterProcessLock& lock, auto operation)
    {
        const auto start = milliseconds();
        lock.enter (-1);
        const auto elapsed = milliseconds() - start;
        operation();
        lock.exit();
        times.push_back (static_cast<float> (elapsed * 1000.0));

        if (elapsed >= UserInterProcessLock::briefWait)
            ++unavailable;
    };

    const auto end = milliseconds() + seconds * 1000.0;
    auto nextCheck = 0.0;

    while (milliseconds() < end)
    {
        const auto now = milliseconds();

        if (now >= nextCheck)
        {
            nextCheck = now + 250.0;
            timed (registry.ghostLock, [&] { registry.reflowGhost (ghost, area); });
        }

        if (heavy)
            registry.lastGhostWrite = 0.0;

        timed (registry.ghostLock, [&] { registry.heartbeat (ghost, OccupancyKind::ghost); });
        timed (registry.visibleLock, [&] { registry.mayBeginHoverAt (ghost.getCentre()); });
        juce::Thread::sleep (33);
    }

    const int count = static_cast<int> (times.size());
    [[maybe_unused]] auto a = ::write (output, &unavailable, sizeof (unavailable));
    [[maybe_unused]] auto b = ::write (output, &count, sizeof (count));
    [[maybe_unused]] auto c = ::write (output, times.data(), times.size() * sizeof (float));
}

bool readAll (int input, void* data, size_t size)
{
    auto* bytes = static_cast<char*> (data);

    while (size > 0)
    {
        const auto count = ::read (input, bytes, size);

        if (count <= 0)
            return false;

        bytes += count;
        size -= static_cast<size_t> (count);
    }

    return true;
}

} // namespace

int main (int argc, char** argv)
{
    const int copies = argc > 1 ? std::atoi (argv[1]) : 16;
    const double seconds = argc > 2 ? std::atof (argv[2]) : 20.0;
    const bool heavy = argc > 3 && juce::String (argv[3]) == "heavy";

    char pattern[] = "/tmp/velmor-bench-XXXXXX";
    const char* home = ::mkdtemp (pattern);

    if (home == nullptr)
        return 1;

    ::setenv ("HOME", home, 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    std::vector<int> inputs;

    for (int i = 0; i < copies; ++i)
    {
        int ends[2];

        if (::pipe (ends) != 0)
            return 1;

        if (::fork() == 0)
        {
            ::close (ends[0]);
            runCopy (i, seconds, heavy, ends[1]);
            ::_exit (0);
        }

        ::close (ends[1]);
        inputs.push_back (ends[0]);
    }

    std::vector<float> all;
    int unavailable = 0;

    for (const auto input : inputs)
    {
        int lost = 0, count = 0;

        if (readAll (input, &lost, sizeof (lost)) && readAll (input, &count, sizeof (count)))
        {
            std::vector<float> times (static_cast<size_t> (count));

            if (readAll (input, times.data(), times.size() * sizeof (float)))
                all.insert (all.end(), times.begin(), times.end());

            unavailable += lost;
        }

        ::close (input);
    }

    while (::wait (nullptr) > 0)
    {
    }

    std::sort (all.begin(), all.end());

    const auto at = [&] (double q)
    { return all.empty() ? 0.0 : all[static_cast<size_t> (q * (all.size() - 1))] / 1000.0; };

    std::printf ("%d copies%s, %.0f s: %zu lock waits; median %.3f ms, 99th %.3f ms, 99.9th %.3f ms, max %.3f ms; "
                 "%d reached %d ms\n",
                 copies, heavy ? " (heavy)" : "", seconds, all.size(), at (0.5), at (0.99), at (0.999), at (1.0),
                 unavailable, UserInterProcessLock::briefWait);

    juce::File (juce::String (home)).deleteRecursively();
    return 0;
}
