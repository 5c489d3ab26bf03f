#include "EngineFixture.h"

#include <algorithm>

namespace VELMOR::test
{
namespace
{

const Rect screen{ 0, 0, 1920, 1080 };

/** Another copy's ghost, right below where this copy's ghost first goes. */
const Rect otherGhost{ 205, 322, 210, 310 };

/** A window manager that keeps windows off a 32 px panel along the top, which
    the displays the engine is given do not show.
*/
Rect keepOffTopPanel (Rect r)
{
    return r.withY (juce::jmax (r.getY(), 32));
}

class EngineWindowManagerTest : public EngineFixture
{
protected:
    /** The other copy's row, kept fresh as its heartbeat would. */
    void keepOtherCopyAlive()
    {
        if (other == nullptr)
        {
            other = &otherCopy();
            ASSERT_TRUE (other->reserveGhost (otherGhost, screen).has_value());
        }

        other->heartbeat (otherGhost, OccupancyKind::ghost);
    }

    /** Ticks at the engine's own pace for as long as given, keeping the
        other copy alive; returns the states seen and counts the moves.
    */
    std::vector<EngineState> live (double milliseconds)
    {
        std::vector<EngineState> seen;

        for (double elapsed = 0.0; elapsed < milliseconds;)
        {
            const auto step = (double) juce::jmax (1, period());
            tickAfter (step);
            elapsed += step;
            keepOtherCopyAlive();
            reportFileChanges();
            seen.push_back (state());
        }

        return seen;
    }

    OccupancyEntry ownRow()
    {
        auto& registry = access().registry();
        const auto rows = registry.readEntries (registry.ghostFile);
        const auto own =
            std::find_if (rows.begin(), rows.end(), [&] (const auto& row) { return row.owner == registry.ownerId; });
        return own != rows.end() ? *own : OccupancyEntry{};
    }

    /** The ghost has come to rest: a labelled ghost at the place its row says,
        clear of the other copy, and neither moving nor gliding any more.
    */
    void expectAtRest (const char* what)
    {
        SCOPED_TRACE (what);
        const auto movesBefore = host.moves.size();
        const auto seen = live (1000.0);

        EXPECT_TRUE (std::all_of (seen.begin(), seen.end(), [] (auto s) { return s == EngineState::ghost; }))
            << "the engine still glides";
        EXPECT_EQ (host.moves.size(), movesBefore) << "the engine still moves the window";
        EXPECT_LE (period(), PointerWatch::longestLookPeriod) << "a ghost looking at the pointer";
        EXPECT_EQ (host.face, "ghost");
        EXPECT_EQ (host.lastLabel, "Calculator");
        EXPECT_EQ (ownRow().bounds, host.bounds);
        EXPECT_EQ (access().persistentState().ghost.bounds, host.bounds);
        EXPECT_FALSE (host.bounds.intersects (otherGhost.expanded (GhostRegistry::ghostGap)))
            << host.bounds.toString() << " lies on the other ghost";
    }

    GhostRegistry* other = nullptr;
};

TEST_F (EngineWindowManagerTest, AGhostTheWindowManagerKeepsOffAPanelRestsWhereItReallyIs)
{
    startEngine();
    keepOtherCopyAlive();
    host.windowManager = keepOffTopPanel;

    // The ghost of a window at the top of the screen is parked above the
    // other ghost, at y = 0; the window manager puts it at y = 32, on the
    // other ghost.
    host.bounds = { 100, 0, 420, 620 };
    engine->windowBoundsChanged();
    enterAndLeave();
    live (3000.0);

    expectAtRest ("a panel the engine did not know of");
    EXPECT_GE (host.bounds.getY(), 32);
    // The window opens around it, on the screen.
    EXPECT_TRUE (access().visibleBounds().contains (host.bounds.getCentre()));
    EXPECT_TRUE (screen.contains (access().visibleBounds()));
}

TEST_F (EngineWindowManagerTest, ASlowWindowManagersLateReportsOfThePlacesOnTheWayAreNotTakenForTheGhosts)
{
    startEngine();
    keepOtherCopyAlive();
    // It puts the window where asked, but answers one request in every
    // third tick: when the ghost has settled, it still reports the window's
    // places on the way, shrinking ones among them.
    host.windowManager = [] (Rect r) { return r; };
    host.answersPerDelivery = 1;
    host.deliveryInterval = 3;

    host.bounds = { 100, 0, 420, 620 };
    engine->windowBoundsChanged();
    enterAndLeave();
    live (4000.0);

    expectAtRest ("a slow window manager");
    EXPECT_EQ (host.bounds.getWidth(), 210);
    EXPECT_EQ (host.bounds.getHeight(), 310);
    EXPECT_EQ (access().ghostTarget(), host.bounds);

    // Once the window manager has caught up, the ghost is drawn once more: a
    // compositor that fell behind may still show a frame of another size.
    const auto lastReport =
        std::find_if (host.calls.rbegin(), host.calls.rend(),
                      [] (const auto& call) { return call.startsWith ("moved by the window manager"); });
    ASSERT_NE (lastReport, host.calls.rend());
    EXPECT_NE (std::find (host.calls.rbegin(), lastReport, juce::String ("presentGhost")), lastReport);
}

TEST_F (EngineWindowManagerTest, AWindowManagerSecondsBehindIsNeverTakenAtAPlaceOnTheWay)
{
    startEngine();
    keepOtherCopyAlive();
    // Many copies glide at once: the window manager answers one request in
    // every eighth tick, and is still working through the ghost's frames
    // seconds after the engine asked for the last one.
    host.windowManager = [] (Rect r) { return r; };
    host.answersPerDelivery = 1;
    host.deliveryInterval = 8;

    host.bounds = { 100, 0, 420, 620 };
    engine->windowBoundsChanged();
    enterAndLeave();
    const auto movesAsked = host.moves.size();

    // The pointer comes to rest where the ghost goes while it shrinks; for
    // seconds after it settled the window system keeps reporting the pointer
    // entering it at positions read against places it does not have yet.
    double settledAt = -1.0;

    for (double elapsed = 0.0; elapsed < 12000.0; elapsed += 16.0)
    {
        tickAfter (16.0);
        keepOtherCopyAlive();

        if (state() == EngineState::ghosting && host.pointer != access().ghostTarget().getCentre())
            host.pointer = access().ghostTarget().getCentre();
        else if (state() == EngineState::ghost && settledAt < 0.0)
            settledAt = elapsed;

        if (settledAt >= 0.0 && elapsed - settledAt < 2500.0)
            engine->pointerEntered (host.pointer + juce::Point<int> (7, -5));

        ASSERT_NE (state(), EngineState::revealing) << "the ghost opened under a pointer that did not move";
    }

    expectAtRest ("a window manager seconds behind");
    EXPECT_EQ (access().ghostTarget(), host.bounds);
    EXPECT_EQ (access().persistentState().ghost.bounds, host.bounds);

    // The frames of one shrink and one glide: no move asked from a place on the way.
    EXPECT_LE (host.moves.size() - movesAsked, 40u) << "the ghost kept moving while the window manager caught up";
}

TEST_F (EngineWindowManagerTest, AGhostWaitingForAWindowManagerFarBehindKeepsItsRowAlive)
{
    startEngine();
    keepOtherCopyAlive();

    // The window manager answers one request in every 16th tick: it works
    // through the ghost's frames for seconds longer than a row lives.
    host.windowManager = [] (Rect r) { return r; };
    host.answersPerDelivery = 1;
    host.deliveryInterval = 16;
    enterAndLeave();

    auto longestSilence = 0.0;

    for (double elapsed = 0.0; elapsed < 14000.0; elapsed += 16.0)
    {
        tickAfter (16.0);
        keepOtherCopyAlive();

        if (state() == EngineState::ghost && ownRow().owner.isNotEmpty())
            longestSilence = juce::jmax (longestSilence, wall - ownRow().updatedAt);
    }

    EXPECT_LE (longestSilence, GhostRegistry::staleAge) << "the other copies took the ghost for gone";
    expectAtRest ("after a window manager far behind");
}

TEST_F (EngineWindowManagerTest, AReportOfAPlaceOnTheWayArrivingAfterTheGhostRestsStartsNoGlide)
{
    startEngine();
    keepOtherCopyAlive();
    host.bounds = { 100, 0, 420, 620 };
    engine->windowBoundsChanged();
    enterAndLeave();
    live (2000.0);
    expectAtRest ("after the glide off the other ghost");
    const auto rest = host.bounds;

    // A window manager busy with many copies reports a place the ghost had
    // on its way, on the other ghost, after it answered the last move.
    const auto onTheWay = std::find_if (
        host.moves.begin(), host.moves.end(),
        [] (const Rect& r) { return r.getWidth() == 210 && r.getHeight() == 310 && r.intersects (otherGhost); });
    ASSERT_NE (onTheWay, host.moves.end());
    host.bounds = *onTheWay;
    engine->windowBoundsChanged();
    const auto movesBefore = host.moves.size();

    live (3.0 * RestSchedule::overlapCheckInterval);

    // The ghost is still where it was sent: no glide off a place it only
    // passed, which would give the window manager more to work through. The
    // window left there is asked back once the window manager is quiet.
    EXPECT_TRUE (std::all_of (host.moves.begin() + (long) movesBefore, host.moves.end(),
                              [rest] (const Rect& r) { return r == rest; }));
    EXPECT_EQ (host.bounds, rest);
    EXPECT_EQ (access().ghostTarget(), rest);
    EXPECT_EQ (ownRow().bounds, rest);
}

TEST_F (EngineWindowManagerTest, AWindowPutBackAtAFrameOfItsShrinkOrGrowthAfterItRestsIsGivenItsOwnSizeAgain)
{
    // Many copies start at once: the window, read while the window manager
    // was still behind, is put back at a frame it passed, after the window
    // manager seemed to have answered the engine's last move.
    for (const auto ghost : { true, false })
    {
        SCOPED_TRACE (ghost ? "the ghost" : "the open window");
        startEngine();
        keepOtherCopyAlive();
        host.bounds = { 100, 0, 420, 620 };
        engine->windowBoundsChanged();
        enterAndLeave();
        live (2000.0);
        expectAtRest ("after the shrink");

        // The frames of the shrink, or of the growth that follows.
        const auto framesFrom = ghost ? 0 : (long) host.moves.size();

        if (! ghost)
        {
            pointAt (host.bounds.getCentre() + juce::Point<int> (1, 1));
            live (1000.0);
            ASSERT_EQ (state(), EngineState::visible);
        }

        const auto rest = host.bounds;
        const auto frame = std::find_if (host.moves.begin() + framesFrom, host.moves.end(),
                                         [] (const Rect& r) { return r.getWidth() > 210 && r.getWidth() < 420; });
        ASSERT_NE (frame, host.moves.end());

        host.moveByWindowManager (*frame);
        live (3.0 * WindowManagerAnswers::answerLimit);

        EXPECT_EQ (host.bounds, rest);
        EXPECT_EQ (state(), ghost ? EngineState::ghost : EngineState::visible);

        if (ghost)
            EXPECT_EQ (ownRow().bounds, rest);

        engine.reset();
        ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile ("VELMOR")
                         .deleteRecursively());
        host.moves.clear();
    }
}

TEST_F (EngineWindowManagerTest, AWindowReadAtASizeItWasNeverGivenIsGivenItsOwnAgainAndThatSizeIsNeverSaved)
{
    for (const Rect misread : { Rect{ 0, 0, 128, 128 }, Rect{ 100, 100, 128, 128 } })
    {
        SCOPED_TRACE (misread.toString());
        startEngine();
        const auto asked = host.bounds;
        ASSERT_EQ (asked.getWidth(), 420);

        // Many copies start at once: the window is read as it was made,
        // before the window manager has given it the place asked for.
        host.moveByWindowManager (misread);
        runFor (1000.0);

        EXPECT_EQ (host.bounds, asked);
        EXPECT_EQ (access().visibleBounds(), asked);
        EXPECT_EQ (access().persistentState().visible.bounds, asked);
        EXPECT_EQ (ownRow().bounds, asked);

        // Its ghost and the window it opens into keep the real size.
        enterAndLeave();
        runFor (1000.0);
        ASSERT_EQ (state(), EngineState::ghost);
        EXPECT_EQ (host.bounds.getWidth(), 210);
        pointAt (host.bounds.getCentre() + juce::Point<int> (1, 1));
        runFor (1000.0);
        EXPECT_EQ (host.bounds, asked);

        engine.reset();
        ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile ("VELMOR")
                         .deleteRecursively());
    }
}

TEST_F (EngineWindowManagerTest, AWindowManagerThatNeverLetsTheGhostBeWhereAskedEndsItsGlidesAfterAFewTries)
{
    startEngine();
    keepOtherCopyAlive();
    // Every place is refused: the window manager puts the window on the
    // other ghost, wherever it was asked to be.
    host.windowManager = [] (Rect r) { return r.withPosition (otherGhost.getPosition() + juce::Point<int> (20, 20)); };

    host.bounds = { 100, 0, 420, 620 };
    engine->windowBoundsChanged();
    enterAndLeave();
    live (5000.0);

    SCOPED_TRACE ("a window manager that refuses every move");
    const auto movesBefore = host.moves.size();
    const auto seen = live (1000.0);
    EXPECT_TRUE (std::all_of (seen.begin(), seen.end(), [] (auto s) { return s == EngineState::ghost; }));
    EXPECT_EQ (host.moves.size(), movesBefore);
    EXPECT_EQ (host.face, "ghost");
    EXPECT_EQ (ownRow().bounds, host.bounds);
}

TEST_F (EngineWindowManagerTest, AGhostTheWindowManagerMovesOnItsOwnIsRecordedThereAndLeavesTheOtherGhost)
{
    startEngine();
    keepOtherCopyAlive();
    host.bounds = { 1000, 100, 420, 620 };
    engine->windowBoundsChanged();
    ghostTheWindow();
    live (500.0);
    ASSERT_EQ (ownRow().bounds, host.bounds);

    // E.g. off a panel that just appeared: onto the other ghost.
    host.moveByWindowManager (otherGhost.translated (20, 20));
    live (1000.0);

    expectAtRest ("moved by the window manager");
}

TEST_F (EngineWindowManagerTest, APanelAppearingMovesGhostAndWindowOffItWithinASecond)
{
    struct Case
    {
        const char* what;
        Rect window;
        Rect panel, workArea;
        bool ghosted;
    };

    // A 1280 × 720 screen; a panel then reserves 40 px along one edge.
    const Rect display{ 0, 0, 1280, 720 };
    const Rect top{ 0, 0, 1280, 40 }, bottom{ 0, 680, 1280, 40 }, left{ 0, 0, 40, 720 }, right{ 1240, 0, 40, 720 };
    const Case cases[]{
        { "ghost, panel along the top", { 100, 0, 420, 620 }, top, { 0, 40, 1280, 680 }, true },
        { "ghost, panel along the bottom", { 700, 300, 420, 620 }, bottom, { 0, 0, 1280, 680 }, true },
        { "ghost, panel along the left", { -150, 50, 420, 620 }, left, { 40, 0, 1240, 720 }, true },
        { "window, panel along the bottom", { 700, 100, 420, 620 }, bottom, { 0, 0, 1280, 680 }, false },
        { "window, panel along the right", { 900, 100, 420, 620 }, right, { 0, 0, 1240, 720 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        displays = { { display, display, 1.0 } };
        startEngine();
        keepOtherCopyAlive();
        host.bounds = c.window;
        engine->windowBoundsChanged();

        if (c.ghosted)
            ghostTheWindow();

        live (500.0);
        ASSERT_TRUE (host.bounds.intersects (c.panel)) << host.bounds.toString();

        displays = { { display, c.workArea, 1.0 } };
        engine->workAreaChanged();
        live (1000.0);

        EXPECT_FALSE (host.bounds.intersects (c.panel)) << host.bounds.toString() << " still lies on the panel";

        if (c.ghosted)
        {
            EXPECT_EQ (state(), EngineState::ghost);
            EXPECT_TRUE (c.workArea.contains (host.bounds));
            EXPECT_EQ (ownRow().bounds, host.bounds);
            EXPECT_FALSE (host.bounds.intersects (otherGhost.expanded (GhostRegistry::ghostGap)));
        }
        else
        {
            EXPECT_EQ (state(), EngineState::visible);
            EXPECT_EQ (host.bounds.getWidth(), 420);
            EXPECT_EQ (access().visibleBounds(), host.bounds);
            EXPECT_EQ (access().store().load().visible.bounds, host.bounds);
        }

        engine.reset();
        other = nullptr;
        others.clear();
    }
}

} // namespace
} // namespace VELMOR::test
