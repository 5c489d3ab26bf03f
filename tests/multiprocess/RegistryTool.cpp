// A stand-in for a running copy of the program, for the multi-process tests:
// it performs registry operations given on its command line, in a process of
// its own, on the occupancy files under the inherited HOME.
//
//   velmor-registry-tool <command> [arguments] [options]
//
// Commands:
//   hover-claim x y w h               claimVisibleFromHover; reports "claimed" or "refused"
//   heartbeat visible|pinned|ghost x y w h
//                                     heartbeats as fast as --interval allows (the 0.8 s
//                                     throttle bypassed) until the stop file appears
//   hold visible|pinned|ghost x y w h claims its place, then heartbeats every 250 ms like a
//                                     live copy (or not at all with --idle) until stopped
//   exercise                          runs every registry operation once and enters a lock
//                                     named VELMOR-Global-Ghost-v1; reports "done"
//   hold-fcntl path...                holds a POSIX record lock on each file, as a copy of
//                                     another account would
//
// Options:
//   --identifier ID    application identifier (default org.velmor.calculator)
//   --start-at T       wait until the wall clock reaches T (seconds since 1970) first
//   --ready FILE       where the report goes, once the command's first step is done
//   --stop FILE        keep running until this file exists, then release and exit
//   --interval S       pause between heartbeats (default 0.02)
//   --idle             with hold: no heartbeats after the claim
//   --timeout S        give up waiting after S seconds (default 30), exit code 3

#include "occupancy/GhostRegistry.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

using namespace VELMOR;

struct Options
{
    juce::String command;
    juce::StringArray arguments;
    juce::String identifier{ "org.velmor.calculator" };
    double startAt = 0.0;
    juce::File ready;
    juce::File stop;
    double interval = 0.02;
    bool idle = false;
    double timeout = 30.0;
};

double wallClock()
{
    return static_cast<double> (juce::Time::currentTimeMillis()) / 1000.0;
}

void waitUntil (double when)
{
    while (wallClock() < when - 0.005)
        juce::Thread::sleep (1);

    while (wallClock() < when)
    {
    }
}

void report (const Options& options, const juce::String& text)
{
    if (options.ready != juce::File())
        options.ready.replaceWithText (text + "\n");
}

/** Waits for the stop file; false when the time-out passed first. */
bool waitForStop (const Options& options, const std::function<void()>& whileWaiting = {})
{
    const auto giveUpAt = wallClock() + options.timeout;

    while (options.stop != juce::File() && ! options.stop.exists())
    {
        if (wallClock() > giveUpAt)
            return false;

        if (whileWaiting)
            whileWaiting();
        else
            juce::Thread::sleep (10);
    }

    return true;
}

bool parseRectangle (const juce::StringArray& args, int first, juce::Rectangle<int>& result)
{
    if (args.size() < first + 4)
        return false;

    result = { args[first].getIntValue(), args[first + 1].getIntValue(), args[first + 2].getIntValue(),
               args[first + 3].getIntValue() };
    return true;
}

bool parseKind (const juce::String& text, OccupancyKind& kind)
{
    if (text != "ghost" && text != "visible" && text != "pinned")
        return false;

    kind = occupancyKindFromText (text);
    return true;
}

int hoverClaim (const Options& options)
{
    juce::Rectangle<int> bounds;

    if (! parseRectangle (options.arguments, 0, bounds))
        return 2;

    GhostRegistry registry (options.identifier);
    waitUntil (options.startAt);
    const auto claimed = registry.claimVisibleFromHover (bounds);
    report (options, juce::String (claimed ? "claimed " : "refused ") + registry.ownerId);
    return waitForStop (options) ? 0 : 3;
}

int heartbeat (const Options& options, bool throttled)
{
    OccupancyKind kind;
    juce::Rectangle<int> bounds;

    if (options.arguments.isEmpty() || ! parseKind (options.arguments[0], kind) ||
        ! parseRectangle (options.arguments, 1, bounds))
        return 2;

    GhostRegistry registry (options.identifier);
    waitUntil (options.startAt);

    if (kind == OccupancyKind::ghost)
        registry.reflowGhost (bounds, { 0, 0, 1920, 1080 });
    else
        registry.claimVisible (bounds, kind == OccupancyKind::pinned);

    // A claim that found a lock busy (another tool writing at the same
    // moment, on a slow disk) is written by a heartbeat, as in a copy: ready
    // means the rows are in the files, also for a tool that heartbeats no more.
    const auto rowsWritten = [&]
    { return registry.lastGhostWrite > 0.0 && (kind == OccupancyKind::ghost || registry.lastVisibleWrite > 0.0); };

    for (int attempt = 0; ! rowsWritten() && attempt < 500; ++attempt)
    {
        juce::Thread::sleep (20);
        registry.heartbeat (bounds, kind);
    }

    report (options, "ready " + registry.ownerId);

    if (options.idle)
        return waitForStop (options) ? 0 : 3;

    const auto pauseMillis = juce::roundToInt ((throttled ? 0.25 : options.interval) * 1000.0);

    return waitForStop (options,
                        [&]
                        {
                            if (! throttled)
                                registry.lastGhostWrite = registry.lastVisibleWrite = 0.0;

                            registry.heartbeat (bounds, kind);
                            juce::Thread::sleep (pauseMillis);
                        })
               ? 0
               : 3;
}

int exercise (const Options& options)
{
    GhostRegistry registry (options.identifier);
    const juce::Rectangle<int> bounds{ 100, 100, 420, 620 };
    juce::StringArray results;

    results.add (registry.claimVisibleFromHover (bounds) ? "hover-claimed" : "hover-refused");
    registry.claimVisible (bounds, true);
    registry.lastGhostWrite = registry.lastVisibleWrite = 0.0;
    registry.heartbeat (bounds, OccupancyKind::visible);
    registry.releaseFromFile (registry.visibleFile, registry.visibleLock, true);
    results.add (registry.mayBeginHoverAt ({ 10, 10 }) ? "hover-allowed" : "hover-denied");
    results.add (registry.reflowGhost ({ 100, 100, 210, 310 }, { 0, 0, 1920, 1080 }).bounds.toString());

    UserInterProcessLock globalLock ("VELMOR-Global-Ghost-v1");
    results.add (globalLock.enter (-1) ? "global-entered" : "global-failed");
    globalLock.exit();

    report (options, "done " + results.joinIntoString (" "));
    return 0;
}

int holdRecordLocks (const Options& options)
{
    juce::Array<int> handles;

    for (const auto& path : options.arguments)
    {
        const auto handle = ::open (path.toRawUTF8(), O_RDWR);

        if (handle < 0)
            return 4;

        handles.add (handle);
    }

    for (const auto handle : handles)
    {
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;

        if (::fcntl (handle, F_SETLK, &lock) != 0)
            return 6;
    }

    report (options, "holding");
    return waitForStop (options) ? 0 : 3;
}

bool parseOptions (int argc, char** argv, Options& options)
{
    if (argc < 2)
        return false;

    options.command = argv[1];

    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto hasValue = i + 1 < argc;

        if (arg == "--idle")
            options.idle = true;
        else if (arg.startsWith ("--") && ! hasValue)
            return false;
        else if (arg == "--identifier")
            options.identifier = argv[++i];
        else if (arg == "--start-at")
            options.startAt = juce::String (argv[++i]).getDoubleValue();
        else if (arg == "--ready")
            options.ready = juce::File (juce::String (argv[++i]));
        else if (arg == "--stop")
            options.stop = juce::File (juce::String (argv[++i]));
        else if (arg == "--interval")
            options.interval = juce::String (argv[++i]).getDoubleValue();
        else if (arg == "--timeout")
            options.timeout = juce::String (argv[++i]).getDoubleValue();
        else if (arg.startsWith ("--"))
            return false;
        else
            options.arguments.add (arg);
    }

    return true;
}

} // namespace

int main (int argc, char** argv)
{
    Options options;

    if (! parseOptions (argc, argv, options))
    {
        std::fputs ("usage: velmor-registry-tool <command> [arguments] [options]\n", stderr);
        return 2;
    }

    if (options.command == "hover-claim")
        return hoverClaim (options);

    if (options.command == "heartbeat")
        return heartbeat (options, false);

    if (options.command == "hold")
        return heartbeat (options, true);

    if (options.command == "exercise")
        return exercise (options);

    if (options.command == "hold-fcntl")
        return holdRecordLocks (options);

    std::fputs ("unknown command\n", stderr);
    return 2;
}
