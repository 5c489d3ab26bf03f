// The costs that run on the message thread of every copy: finding a free
// place for a ghost, one locked read-modify-write of an occupancy file, the
// overlap and hover checks of a resting ghost, and the look at the settings
// file for another copy's changes.

#include "occupancy/CollisionResolver.h"
#include "occupancy/GhostRegistry.h"
#include "persistence/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

namespace
{

using namespace VELMOR;

const juce::Rectangle<int> screen{ 0, 0, 1920, 1080 };
const juce::Rectangle<int> ghost{ 855, 385, 210, 310 };

/** Windows tiled over the screen 10 pixels apart (less than twice the gap),
    the first one right on the preferred place. With 64 the screen is covered
    and the resolver has to fall back to the least overlap.
*/
std::vector<juce::Rectangle<int>> crowdedScreen (int count)
{
    std::vector<juce::Rectangle<int>> occupied{ ghost };

    for (int i = 0; static_cast<int> (occupied.size()) < count; ++i)
        occupied.push_back ({ (i % 8) * 240, (i / 8) * 135, 230, 125 });

    return occupied;
}

void nearestAvailable (benchmark::State& state)
{
    const auto occupied = crowdedScreen (static_cast<int> (state.range (0)));
    Resolution result;

    for (auto _ : state)
    {
        result = CollisionResolver::nearestAvailable (ghost, occupied, screen, GhostRegistry::ghostGap);
        benchmark::DoNotOptimize (result);
    }

    state.counters["overlapping"] = result.overlapping ? 1.0 : 0.0;
}

BENCHMARK (nearestAvailable)->Arg (1)->Arg (8)->Arg (64)->Unit (benchmark::kMicrosecond);

/** A ghost file holding rows in total, one of them the registry's own. The
    other rows are stamped far ahead so that they never turn stale during the run.
*/
void fillGhostFile (GhostRegistry& registry, int rows)
{
    std::vector<OccupancyEntry> entries;
    const auto later = registry.currentTime() + 1.0e6;

    for (int i = 0; i < rows - 1; ++i)
        entries.push_back ({ "org.velmor.calculator-other" + juce::String (i),
                             { (i % 8) * 240, (i / 8) * 135, 230, 125 },
                             later,
                             later,
                             OccupancyKind::ghost,
                             1 });

    entries.push_back (registry.makeOwnEntry (ghost, registry.currentTime(), OccupancyKind::ghost));
    registry.writeEntries (registry.ghostFile, entries);
}

void lockedHeartbeat (benchmark::State& state)
{
    GhostRegistry registry ("org.velmor.calculator");
    fillGhostFile (registry, static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        registry.lastGhostWrite = 0.0;
        registry.heartbeat (ghost, OccupancyKind::ghost);
    }
}

BENCHMARK (lockedHeartbeat)->Arg (1)->Arg (8)->Arg (64)->Unit (benchmark::kMicrosecond);

void lockedReflow (benchmark::State& state)
{
    GhostRegistry registry ("org.velmor.calculator");
    fillGhostFile (registry, static_cast<int> (state.range (0)));

    for (auto _ : state)
        benchmark::DoNotOptimize (registry.reflowGhost (ghost, screen));
}

BENCHMARK (lockedReflow)->Arg (1)->Arg (8)->Arg (64)->Unit (benchmark::kMicrosecond);

/** A ghost resting among others, checked as the engine does: the overlap check
    every 250 ms and a hover check on every 33 ms tick, on a simulated clock.
    One iteration is one second of the ghost's life.
*/
void restingGhostSecond (benchmark::State& state)
{
    double now = 1.0e9;
    GhostRegistry registry ("org.velmor.calculator", [&now] { return now; });
    fillGhostFile (registry, static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        for (int tick = 0; tick < 30; ++tick)
        {
            now += 0.033;

            if (tick % 8 == 0)
                benchmark::DoNotOptimize (registry.reflowGhost (ghost, screen));

            benchmark::DoNotOptimize (registry.mayBeginHoverAt (ghost.getCentre()));
        }
    }
}

BENCHMARK (restingGhostSecond)->Arg (1)->Arg (16)->Unit (benchmark::kMicrosecond);

/** The engine's look at the settings file when no copy changed it. */
void settingsRefreshUnchanged (benchmark::State& state)
{
    SettingsStore store ("org.velmor.calculator");
    const PersistentState persistent;
    store.save (persistent);

    for (auto _ : state)
        benchmark::DoNotOptimize (store.refresh (persistent));
}

BENCHMARK (settingsRefreshUnchanged)->Unit (benchmark::kMicrosecond);

} // namespace

int main (int argc, char** argv)
{
    // Every file goes to a fresh temporary HOME, never to the user's own.
    char pattern[] = "/tmp/velmor-bench-XXXXXX";
    const char* home = ::mkdtemp (pattern);

    if (home == nullptr)
        return 1;

    ::setenv ("HOME", home, 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    juce::File (juce::String (home)).deleteRecursively();
    return 0;
}
