#pragma once

#include "EngineAccess.h"
#include "FakeWindowHost.h"

#include "engine/Engine.h"
#include "engine/GlobalGhostFile.h"
#include "occupancy/GhostRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace VELMOR::test
{

using Rect = juce::Rectangle<int>;

/** An engine over a fake window, with a clock, a Shift key and displays of
    the test's own. Time only moves when the test advances it; the timer is
    driven by hand through tick().
*/
class EngineFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        engine.reset();
        others.clear();
        seenFileTexts.clear();
    }

    EngineSources sources()
    {
        EngineSources s;
        s.monotonicMilliseconds = [this] { return now; };
        s.wallClockSeconds = [this] { return wall; };
        s.shiftIsHeld = [this] { return shift; };
        s.displays = [this] { return DisplayList (displays); };
        return s;
    }

    /** Builds the engine the way the main window does, and starts it. */
    Engine& startEngine()
    {
        engine = std::make_unique<Engine> (host, ApplicationDescriptor::calculator(), sources());
        host.onMoved = [this] { engine->windowBoundsChanged(); };
        engine->start();
        return *engine;
    }

    EngineAccess access() { return { *engine }; }
    EngineState state() { return access().state(); }
    int period() { return access().timerPeriod(); }

    /** Moves both clocks on. */
    void advance (double milliseconds)
    {
        now += milliseconds;
        wall += milliseconds / 1000.0;
    }

    /** Moves the clocks on, delivers what the window manager answered
        meanwhile, then runs one timer tick.
    */
    void tickAfter (double milliseconds)
    {
        advance (milliseconds);
        host.answerWindowManager();
        reportFileChanges();
        access().tick();
    }

    /** Tells the engine of the shared files that changed since the last
        tick, as the folder watch of the running program does.
    */
    void reportFileChanges()
    {
        auto& registry = access().registry();
        const std::pair<juce::File, Engine::SharedFile> files[] = {
            { registry.ghostFile, Engine::SharedFile::occupancy },
            { registry.visibleFile, Engine::SharedFile::occupancy },
            { access().store().getFile(), Engine::SharedFile::settings },
            { GlobalGhostFile::defaultFile(), Engine::SharedFile::globalGhost },
        };

        for (const auto& [file, kind] : files)
        {
            auto text = file.loadFileAsString();
            auto& seen = seenFileTexts[file.getFullPathName()];

            if (text != seen)
            {
                seen = std::move (text);
                engine->sharedFileChanged (kind);
            }
        }
    }

    /** Ticks every `step` milliseconds for as long as given. */
    void runFor (double milliseconds, double step = 16.0)
    {
        for (double elapsed = 0.0; elapsed < milliseconds; elapsed += step)
            tickAfter (step);
    }

    /** Points the pointer at a screen position and reports it as the window does. */
    void pointAt (juce::Point<int> p)
    {
        host.pointer = p;

        if (host.pointerIsInsideWindow())
            engine->pointerEntered (p);
    }

    /** Pointer in, then out and away: the window is leaving. */
    void enterAndLeave()
    {
        pointAt (host.bounds.getCentre());
        host.pointer = { 1800, 1000 };
        engine->pointerLeft();
    }

    /** From the window at rest to a settled ghost. */
    void ghostTheWindow()
    {
        enterAndLeave();
        runFor (EngineTransitions::leaveDelay + 16.0);
        runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32.0);
        ASSERT_EQ (state(), EngineState::ghost);
    }

    /** A registry of another running copy, on the same clock. */
    GhostRegistry& otherCopy()
    {
        others.push_back (std::make_unique<GhostRegistry> ("org.velmor.calculator", [this] { return wall; }));
        return *others.back();
    }

    void setAnimation (bool enabled)
    {
        auto settings = access().persistentState().settings;
        settings.animationEnabled = enabled;
        engine->settingsChanged (settings);
    }

    double now = 100000.0;
    double wall = 1.8e9;
    bool shift = false;
    std::vector<DisplayList::Display> displays{ { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 }, 1.0 } };
    FakeWindowHost host;
    std::vector<std::unique_ptr<GhostRegistry>> others;
    std::unique_ptr<Engine> engine;
    std::map<juce::String, juce::String> seenFileTexts;
};

} // namespace VELMOR::test
