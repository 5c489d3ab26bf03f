/*
 * Drives an Engine through the actions a user can take: pinning, the settings panel, dragging and
 * the command that ghosts every copy. A test starts the engine, calls it as a window would, moves
 * time on with tickAfter or runFor, then compares the engine's state with what the fake host
 * recorded and what the store reads back from disk. Other copies are played either by otherCopy(),
 * which only holds places in the registry, or by a second Engine with its own host. Copies learn
 * of a command through the stamp in a shared file, so the order of writing, notifying and ticking
 * matters.
 */
#include "EngineFixture.h"

#include "engine/GlobalGhostFile.h"

#include <algorithm>

namespace VELMOR::test
{
namespace
{

// The open window spans x 100 to 520 and y 100 to 720, with its centre at (310, 410). The outside
// point is clear of it and of the ghosts made from it.
const Rect window{ 100, 100, 420, 620 };
const juce::Point<int> outside{ 1800, 1000 };

class EngineActionsTest : public EngineFixture
{
protected:
    // Tests delete this file before an action and look for it afterwards, which proves that the
    // action itself saved.
    juce::File settingsFile() { return access().store().getFile(); }

    juce::File globalGhostFile()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("VELMOR/Core/global-ghost.json");
    }

    /** Where in the recorded calls a call first appears (calls.size() when never). */
    size_t firstCall (const juce::String& name)
    {
        // Held in a local so that begin, end and the iterator found all belong to the same list.
        const auto names = host.callNames();
        return static_cast<size_t> (std::find (names.begin(), names.end(), name) - names.begin());
    }

    // Changes a copy of the engine's current settings, so that only the wanted field differs. The
    // engine sees nothing until the result is passed to settingsChanged.
    Settings settingsWith (std::function<void (Settings&)> change)
    {
        auto settings = access().persistentState().settings;
        change (settings);
        return settings;
    }
};

TEST_F (EngineActionsTest, APinnedWindowStaysUntilAGhostRequestUnpinsPresentsAndSavesFirst)
{
    startEngine();
    pointAt (window.getCentre());
    engine->pinChanged (true);
    EXPECT_EQ (host.face, "application");
    EXPECT_TRUE (host.lastSettings.pinned) << "the face is re-presented so the Pin button shows it";
    EXPECT_TRUE (access().store().load().settings.pinned);

    const auto& registry = access().registry();
    // at (0) throws on an empty list, so this also checks that the open window has a row at all.
    EXPECT_EQ (registry.readEntries (registry.visibleFile).at (0).kind, OccupancyKind::pinned);

    host.pointer = outside;
    engine->pointerLeft();
    // Three seconds in steps of 250 ms; an unpinned window would begin to ghost once leaveDelay
    // had passed.
    runFor (3000, 250);
    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_EQ (host.bounds, window);

    // Only calls made by the request itself may count in the order checked below.
    host.calls.clear();
    engine->requestGhost();

    EXPECT_EQ (state(), EngineState::ghosting);
    EXPECT_FALSE (access().persistentState().settings.pinned);
    EXPECT_FALSE (access().store().load().settings.pinned);
    // The snapshot has to follow the unpinned face, or the picture would still show the Pin button
    // on. If presentApplication were missing, firstCall would return calls.size() and this would
    // fail.
    EXPECT_LT (firstCall ("presentApplication"), firstCall ("captureWindowSnapshot"));
}

TEST_F (EngineActionsTest, TheSettingsPanelOpensLargeEnoughAndClosesBackToTheRememberedRectangle)
{
    startEngine();

    engine->openPalette();
    EXPECT_EQ (host.face, "application") << "no palette without the settings panel";

    engine->openSettings();
    EXPECT_EQ (host.face, "settings");
    // The remembered window is 420 by 620, so the panel needs more width while the height already
    // suffices.
    EXPECT_GE (host.bounds.getWidth(), 640);
    EXPECT_GE (host.bounds.getHeight(), 580);

    // Pinning keeps whichever face of the panel is open.
    engine->openPalette();
    EXPECT_EQ (host.face, "palette");
    engine->pinChanged (true);
    EXPECT_EQ (host.face, "palette");
    engine->closePalette();
    EXPECT_EQ (host.face, "settings");
    engine->pinChanged (false);
    EXPECT_EQ (host.face, "settings");
    EXPECT_TRUE (access().settingsOpen());

    // With the file gone, finding it again below shows that closing the panel writes the settings.
    ASSERT_TRUE (settingsFile().deleteFile());
    engine->closeSettings();
    EXPECT_EQ (host.face, "application");
    EXPECT_EQ (host.bounds, window);
    EXPECT_TRUE (settingsFile().existsAsFile());

    // Outside the visible state the panel does not open.
    ghostTheWindow();
    // An empty call list afterwards means that the three requests neither moved nor presented
    // anything while ghosted.
    host.calls.clear();
    engine->openSettings();
    engine->closeSettings();
    engine->pinChanged (true);
    EXPECT_TRUE (host.calls.empty());
}

TEST_F (EngineActionsTest, APanelClosedWhereTheWindowAnchorsItIsRecordedThere)
{
    startEngine();
    engine->openSettings();

    // The window keeps the panel's right edge when it narrows back.
    const auto panel = host.bounds;
    // Answers each requested rectangle with one that keeps the right edge: a panel from x 100 to
    // 740 narrowing to 420 would start at x 320. The panel is captured by value because
    // host.bounds changes during the close.
    host.place = [panel] (Rect r) { return r.withPosition (panel.getRight() - r.getWidth(), panel.getY()); };
    engine->closeSettings();

    const Rect anchored{ panel.getRight() - 420, panel.getY(), 420, 620 };
    // If both rectangles were equal, the checks below could not tell the anchored place from the
    // remembered one.
    ASSERT_NE (anchored, window);
    EXPECT_EQ (host.bounds, anchored);
    // The engine has to adopt the place the host really gave the window, in memory and on disk,
    // and centre the saved ghost on it.
    EXPECT_EQ (access().visibleBounds(), anchored);
    EXPECT_EQ (access().store().load().visible.bounds, anchored);
    EXPECT_EQ (access().store().load().ghost.bounds.getCentre(), anchored.getCentre());
}

TEST_F (EngineActionsTest, LeavingWithThePanelOpenGhostsFromTheRememberedRectangle)
{
    startEngine();
    engine->openSettings();
    // The pointer first goes into the panel, so that moving it outside is a real leave.
    pointAt (host.bounds.getCentre());
    host.pointer = outside;
    engine->pointerLeft();
    // The three phases run one after another; the extra 64 ms leaves room for the ticks that step
    // from one to the next.
    runFor (EngineTransitions::leaveDelay + EngineTransitions::ghostingDuration + EngineTransitions::settleDuration +
            64);

    ASSERT_EQ (state(), EngineState::ghost);
    // Half of the 420 by 620 window, around its centre (310, 410): 310 - 105 = 205 and 410 - 155 =
    // 255. A ghost made from the larger panel would not have this size.
    EXPECT_EQ (host.bounds, Rect (205, 255, 210, 310));
    EXPECT_FALSE (access().settingsOpen());
    EXPECT_EQ (access().store().load().visible.bounds, window);
}

TEST_F (EngineActionsTest, SettingsChangesAreSavedAtOnceInEveryState)
{
    startEngine();

    // 3.0 is above the upper limit of the scale, so it is stored as 0.8.
    engine->settingsChanged (settingsWith ([] (Settings& s) { s.ghostScale = 3.0; }));
    EXPECT_DOUBLE_EQ (access().persistentState().settings.ghostScale, 0.8) << "normalised";
    EXPECT_EQ (host.face, "application");

    enterAndLeave();
    tickAfter (EngineTransitions::leaveDelay);
    ASSERT_EQ (state(), EngineState::ghosting);

    // Saving must not wait for the animation to end, so the file has to be back before the next
    // tick.
    ASSERT_TRUE (settingsFile().deleteFile());
    host.calls.clear();
    engine->settingsChanged (settingsWith ([] (Settings& s) { s.darkTheme = false; }));
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_FALSE (access().store().load().settings.darkTheme);
    EXPECT_TRUE (host.calls.empty()) << "the next frame shows it";

    tickAfter (16);
    EXPECT_FALSE (host.lastSettings.darkTheme);

    runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration);
    ASSERT_EQ (state(), EngineState::ghost);
    // A resting ghost has no next frame to pick up the change, so the engine presents it again at
    // once.
    engine->settingsChanged (settingsWith ([] (Settings& s) { s.labelEnabled = false; }));
    EXPECT_EQ (host.callNames().back(), "presentGhost");
    EXPECT_FALSE (host.lastSettings.labelEnabled);
}

TEST_F (EngineActionsTest, AGhostRequestDuringADragUnpinsButDoesNotGhost)
{
    startEngine();
    pointAt (window.getCentre());
    engine->pinChanged (true);

    engine->dragStarted();
    // The unpinning takes effect, but the ghosting is refused and not kept for later: the window
    // is still open after dragEnded.
    engine->requestGhost();
    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_FALSE (access().persistentState().settings.pinned);

    engine->dragEnded();
    EXPECT_EQ (state(), EngineState::visible);
    // The timer is back at its resting pace for an open window.
    EXPECT_EQ (period(), RestSchedule::visiblePeriod);
}

TEST_F (EngineActionsTest, DroppingTheGhostOnAnotherGhostGlidesAwayAndOnAFreePlaceSavesAtOnce)
{
    const Rect otherGhost{ 900, 300, 210, 310 };
    // Takes the place in the registry before the engine starts, as another running copy would.
    otherCopy().reserveGhost (otherGhost, { 0, 0, 1920, 1080 });

    startEngine();
    ghostTheWindow();

    engine->dragStarted();
    // Setting the bounds and then reporting them plays the part of the user moving the window. The
    // place is free: it starts at x 1200, while the other ghost ends at x 1110.
    host.bounds = { 1200, 600, 210, 310 };
    engine->windowBoundsChanged();
    ASSERT_TRUE (settingsFile().deleteFile());
    engine->dragEnded();
    EXPECT_EQ (state(), EngineState::ghost);
    EXPECT_EQ (access().store().load().ghost.bounds, Rect (1200, 600, 210, 310));

    engine->dragStarted();
    // Shifted by only 20 pixels each way, the two ghosts overlap almost entirely.
    host.bounds = otherGhost.translated (20, 20);
    engine->windowBoundsChanged();
    engine->dragEnded();
    EXPECT_EQ (state(), EngineState::settling);

    runFor (EngineTransitions::settleDuration + 16);
    EXPECT_EQ (state(), EngineState::ghost);
    // Not touching is not enough; ghostGap must stay free around the other ghost as well.
    EXPECT_FALSE (host.bounds.intersects (otherGhost.expanded (GhostRegistry::ghostGap)));
    // The rectangle the window opens to moves along with the ghost, so both keep one centre.
    EXPECT_EQ (access().visibleBounds().getCentre(), host.bounds.getCentre());
}

TEST_F (EngineActionsTest, ThePollObeysOnlyNewerStamps)
{
    struct Case
    {
        const char* what;
        juce::String text; // the file's content; "%" stands for the stamp
        double offset;     // seconds after the newest stamp this copy knows
        bool obeyed;
    };

    // Only the stamp decides, whatever the command is called. It must be a number inside an object
    // and exceed the known one by more than a tiny margin: half a microsecond is ignored, a
    // millisecond is obeyed.
    const Case cases[]{
        { "older", R"({"command": "ghost-all", "issuedAt": %})", -10.0, false },
        { "from long ago", R"({"command": "ghost-all", "issuedAt": 5})", 0.0, false },
        { "equal", R"({"command": "ghost-all", "issuedAt": %})", 0.0, false },
        { "within the margin", R"({"command": "ghost-all", "issuedAt": %})", 0.5e-6, false },
        { "newer", R"({"command": "ghost-all", "issuedAt": %})", 0.001, true },
        { "newer, another command", R"({"command": "flash", "issuedAt": %})", 0.001, true },
        { "not an object", R"([%])", 1.0, false },
        { "a string stamp", R"({"issuedAt": "%"})", 1.0, false },
    };

    // A minute in the past, so that even the largest offset, one second, stays behind the clock.
    const auto known = wall - 60.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Written before the start, so that the new engine already knows this stamp and does not
        // take it for a command.
        ASSERT_TRUE (GlobalGhostFile::write (globalGhostFile(), known));
        startEngine();
        pointAt (window.getCentre());
        tickAfter (250);

        // Seven decimals are needed for the offset of 0.5e-6, which is 0.0000005; six would round
        // it away or up to a whole microsecond.
        const auto stamp = juce::String (known + c.offset, 7);
        ASSERT_TRUE (globalGhostFile().replaceWithText (c.text.replace ("%", stamp)));
        engine->sharedFileChanged (Engine::SharedFile::globalGhost);
        tickAfter (RestSchedule::busyPeriod);

        EXPECT_EQ (state(), c.obeyed ? EngineState::ghosting : EngineState::visible);
        // Each case needs a new engine, since an obeyed stamp would become the newest one known
        // and leave the window ghosting.
        engine.reset();
    }
}

TEST_F (EngineActionsTest, ACommandReachesEveryCopyOnceAndWaitsForADragToEnd)
{
    startEngine();
    pointAt (window.getCentre());

    // Declared before the engine that uses it, so that it is destroyed after it.
    FakeWindowHost otherHost;
    Engine other (otherHost, ApplicationDescriptor::calculator(), sources());
    other.start();
    otherHost.pointer = outside;
    EngineAccess otherAccess{ other };

    // A copy that is dragging does not poll; the first poll after the drag obeys.
    other.dragStarted();
    // A period of 0 means that the timer is stopped.
    EXPECT_EQ (otherAccess.timerPeriod(), 0);

    engine->globalGhostCommand();
    EXPECT_EQ (state(), EngineState::ghosting) << "the issuing copy ghosts itself";
    EXPECT_DOUBLE_EQ (GlobalGhostFile::readStamp (globalGhostFile()), wall);

    // Lets enough time pass for a poll to be due. Ending the drag does not ghost by itself; the
    // tick after it reads the file.
    advance (300);
    other.dragEnded();
    EXPECT_EQ (otherAccess.state(), EngineState::visible);
    otherAccess.tick();
    EXPECT_EQ (otherAccess.state(), EngineState::ghosting);

    // Back from the ghost, the same stamp is not obeyed again.
    runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32);
    ASSERT_EQ (state(), EngineState::ghost);
    host.pointer = host.bounds.getCentre() + juce::Point<int> (2, 2);
    runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 64);
    ASSERT_EQ (state(), EngineState::visible);
    // Several polls pass with the obeyed stamp still in the file.
    runFor (1000, 250);
    EXPECT_EQ (state(), EngineState::visible);
}

TEST_F (EngineActionsTest, ACommandArrivingWhileLeavingGhostsAtOnce)
{
    startEngine();
    enterAndLeave();
    ASSERT_EQ (state(), EngineState::leaving);

    // A stamp one second ahead of the clock is sure to count as new.
    ASSERT_TRUE (GlobalGhostFile::write (globalGhostFile(), wall + 1.0));
    tickAfter (16);
    EXPECT_EQ (state(), EngineState::ghosting);
}

TEST_F (EngineActionsTest, AGhostThePointerRestsOnOpensAfterACommandOnlyOnceThePointerMovesAgain)
{
    startEngine();
    ghostTheWindow();
    auto& open = otherCopy();
    open.claimVisible ({ 1400, 400, 420, 620 }, false);

    // The pointer comes to rest on the ghost while another copy is open: the
    // hover waits for the open slot.
    host.pointer = host.bounds.getCentre();
    runFor (EngineTransitions::hoverDelay + 100);
    ASSERT_EQ (state(), EngineState::ghost);

    // Every copy is told to ghost, and the open one lets its slot go.
    ASSERT_TRUE (GlobalGhostFile::write (globalGhostFile(), wall + 1.0));
    tickAfter (250);
    open.releaseAll();
    // The slot is free and the time is more than a hover and a reveal need, yet the resting
    // pointer alone must not open the ghost again.
    runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 500);
    EXPECT_EQ (state(), EngineState::ghost);

    host.pointer += { 3, 3 };
    runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 100);
    EXPECT_EQ (state(), EngineState::visible);
}

TEST_F (EngineActionsTest, ACommandGivenWhileItsLockIsBusyIsWrittenOnceTheLockIsFree)
{
    startEngine();

    FakeWindowHost otherHost;
    Engine other (otherHost, ApplicationDescriptor::calculator(), sources());
    other.start();
    otherHost.pointer = outside;
    EngineAccess otherAccess{ other };

    // Held through a pointer so that reset() can free the lock in the middle of the test. enter
    // (0) takes it without waiting.
    auto holder = std::make_unique<UserInterProcessLock> (GlobalGhostFile::lockName);
    ASSERT_TRUE (holder->enter (0));

    engine->globalGhostCommand();
    EXPECT_EQ (state(), EngineState::ghosting) << "the issuing copy ghosts at once";
    // Nothing has been written yet, and a missing stamp reads as 0.
    EXPECT_EQ (GlobalGhostFile::readStamp (globalGhostFile()), 0.0);

    // The lock is held for a moment more; the command is tried again meanwhile.
    tickAfter (16);
    advance (300);
    // With no stamp in the file, the other copy finds nothing to obey.
    otherAccess.tick();
    EXPECT_EQ (otherAccess.state(), EngineState::visible);

    holder.reset();
    tickAfter (16);
    const auto stamp = GlobalGhostFile::readStamp (globalGhostFile());
    EXPECT_DOUBLE_EQ (stamp, wall);

    advance (300);
    other.sharedFileChanged (Engine::SharedFile::globalGhost);
    otherAccess.tick();
    EXPECT_EQ (otherAccess.state(), EngineState::ghosting);
    runFor (500);
    // A retry that kept writing would replace the stamp with a newer one and ghost every copy
    // again.
    EXPECT_EQ (GlobalGhostFile::readStamp (globalGhostFile()), stamp) << "written once";
}

TEST_F (EngineActionsTest, ACommandGivenAfterTheClockWasSetBackIsObeyed)
{
    startEngine();
    // Issues the command through the file and its lock, as another copy would, so the engine has
    // to find it by polling. A failed ASSERT leaves only this lambda, not the test. The lock is
    // released on return.
    const auto giveCommand = [this]
    {
        UserInterProcessLock lock (GlobalGhostFile::lockName);
        ASSERT_TRUE (GlobalGhostFile::issue (globalGhostFile(), lock, [this] { return wall; }).written);
    };

    giveCommand();
    tickAfter (250);
    ASSERT_EQ (state(), EngineState::ghosting);
    runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32);
    host.pointer = host.bounds.getCentre() + juce::Point<int> (2, 2);
    runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 64);
    ASSERT_EQ (state(), EngineState::visible);

    // The clock is stepped back two minutes, then the command is given again.
    wall -= 120.0;
    // The clock now reads less than the stamp already in the file. Since only newer stamps are
    // obeyed, issue() has to write one above the old stamp instead of the bare time.
    giveCommand();
    tickAfter (250);
    EXPECT_EQ (state(), EngineState::ghosting);
}

} // namespace
} // namespace VELMOR::test
