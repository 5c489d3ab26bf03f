#include "EngineFixture.h"

namespace VELMOR::test
{
namespace
{

const Rect window{ 100, 100, 420, 620 };
const Rect ghost{ 205, 255, 210, 310 };
const Rect screen{ 0, 0, 1920, 1080 };

using EnginePlacementTest = EngineFixture;

/** The user moves the window (as a drag through the window would report it). */
void userMoves (FakeWindowHost& host, Engine& engine, Rect bounds)
{
    host.bounds = bounds;
    engine.windowBoundsChanged();
}

TEST_F (EnginePlacementTest, TheSmallestScaleStillGivesTheMinimumGhostSize)
{
    startEngine();
    auto settings = access().persistentState().settings;
    settings.ghostScale = 0.1;
    engine->settingsChanged (settings);

    pointAt (window.getCentre());
    engine->requestGhost();
    runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32);

    EXPECT_EQ (host.bounds, Rect (278, 363, 64, 94));
    EXPECT_EQ (access().store().load().ghost.bounds, Rect (278, 363, 64, 94));
}

TEST_F (EnginePlacementTest, AGhostPartlyOffTheScreenIsPulledIntoTheWorkArea)
{
    struct Case
    {
        const char* what;
        std::vector<DisplayList::Display> displays;
        Rect window, expectedGhost;
    };

    const Case cases[]{
        { "one display", { { screen, screen, 1.0 } }, { 1700, 800, 420, 620 }, { 1710, 770, 210, 310 } },
        { "a bar on top", { { screen, { 0, 40, 1920, 1040 }, 1.0 } }, { -300, -200, 420, 620 }, { 0, 40, 210, 310 } },
        { "no display: the fallback area", {}, { 1800, 900, 420, 620 }, { 1710, 770, 210, 310 } },
        { "second display right of the first",
          { { screen, screen, 1.0 }, { { 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 }, 1.0 } },
          { 2950, 700, 420, 620 },
          { 2990, 714, 210, 310 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        displays = c.displays;
        startEngine();
        setAnimation (false);
        userMoves (host, *engine, c.window);

        engine->requestGhost();

        EXPECT_EQ (state(), EngineState::ghost);
        EXPECT_EQ (host.bounds, c.expectedGhost);
        EXPECT_EQ (access().visibleBounds(), c.window) << "the window placement is only shifted by a collision";

        engine.reset();
    }
}

TEST_F (EnginePlacementTest, AGhostDisplacedByAnotherCopyShiftsWhereTheWindowReopens)
{
    auto& other = otherCopy();
    ASSERT_TRUE (other.reserveGhost (ghost, screen).has_value());

    startEngine();
    ghostTheWindow();

    const auto target = host.bounds;
    EXPECT_FALSE (target.intersects (ghost.expanded (GhostRegistry::ghostGap)));
    EXPECT_EQ (target.getWidth(), 210);
    EXPECT_EQ (target.getHeight(), 310);

    // The ghost first shrank in place, then glided to its free spot.
    EXPECT_TRUE (std::find (host.moves.begin(), host.moves.end(), ghost) != host.moves.end());

    const auto shifted = window + (target.getPosition() - ghost.getPosition());
    EXPECT_EQ (access().visibleBounds(), shifted);
    EXPECT_EQ (access().store().load().visible.bounds, shifted);
    EXPECT_EQ (access().store().load().ghost.bounds, target);

    const auto rows = access().registry().readEntries (access().registry().ghostFile);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[1].owner, access().registry().ownerId);
    EXPECT_EQ (rows[1].bounds, target);
    EXPECT_EQ (rows[1].kind, OccupancyKind::ghost);
    EXPECT_GT (rows[1].order, rows[0].order);

    // The window reopens centred on the ghost.
    host.pointer = target.getCentre();
    tickAfter (33);
    tickAfter (EngineTransitions::hoverDelay);
    runFor (EngineTransitions::revealDuration + 16);
    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_EQ (host.bounds, shifted);
    EXPECT_EQ (host.bounds.getCentre(), target.getCentre());
}

TEST_F (EnginePlacementTest, AGhostUnderAnotherCopysWindowGlidesAwayAtTheNextOverlapCheck)
{
    startEngine();
    ghostTheWindow();
    ASSERT_EQ (host.bounds, ghost);

    const Rect otherWindow{ 150, 200, 420, 620 };
    otherCopy().claimVisible (otherWindow, false);

    tickAfter (RestSchedule::overlapCheckInterval);
    EXPECT_EQ (state(), EngineState::settling);

    runFor (EngineTransitions::settleDuration + 16);
    EXPECT_EQ (state(), EngineState::ghost);
    EXPECT_FALSE (host.bounds.intersects (otherWindow));
    EXPECT_EQ (access().persistentState().ghost.bounds, host.bounds);
    EXPECT_EQ (access().visibleBounds().getCentre(), host.bounds.getCentre());
    EXPECT_EQ (access().visibleBounds().getWidth(), 420);
}

TEST_F (EnginePlacementTest, WhereNoPlaceIsFreeTheGhostTakesTheLeastCrowdedOneWithoutAGlide)
{
    startEngine();
    ghostTheWindow();
    ASSERT_EQ (host.bounds, ghost);

    // Another copy's window leaves only a strip too narrow for the ghost:
    // the least crowded place is at the right edge, half on the window. In a
    // crowd many ghosts take such places at once; a glide would ask the
    // window manager for a new place every frame.
    const Rect otherWindow{ 0, 0, 1800, 1080 };
    otherCopy().claimVisible (otherWindow, false);
    const auto movesBefore = host.moves.size();

    tickAfter (RestSchedule::overlapCheckInterval);
    EXPECT_EQ (state(), EngineState::ghost);
    EXPECT_EQ (host.moves.size(), movesBefore + 1);
    EXPECT_EQ (host.bounds, Rect (1710, 255, 210, 310));
    EXPECT_EQ (access().persistentState().ghost.bounds, host.bounds);
    EXPECT_TRUE (screen.contains (access().visibleBounds()));
}

TEST_F (EnginePlacementTest, AGhostMovedToTheScreensEdgeOpensWhollyOnTheScreen)
{
    startEngine();
    ghostTheWindow();

    // Moved by the user or the window manager to the left edge: the window
    // centred on it would stick out by half its width less half the ghost's.
    userMoves (host, *engine, { 0, 300, 210, 310 });
    runFor (RestSchedule::saveDelay + 32);

    EXPECT_TRUE (screen.contains (access().visibleBounds())) << access().visibleBounds().toString();
    EXPECT_TRUE (screen.contains (access().store().load().visible.bounds));

    host.pointer = host.bounds.getCentre() + juce::Point<int> (1, 1);
    tickAfter (33);
    runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 32);
    ASSERT_EQ (state(), EngineState::visible);
    EXPECT_TRUE (screen.contains (host.bounds)) << host.bounds.toString();
}

TEST_F (EnginePlacementTest, MovesFollowEachOtherExceptThoseOfTheEngineAndOfTheSettingsPanel)
{
    startEngine();

    // Moving the window moves where its ghost will appear.
    userMoves (host, *engine, { 600, 200, 420, 620 });
    EXPECT_EQ (access().persistentState().visible.bounds, Rect (600, 200, 420, 620));
    EXPECT_EQ (access().persistentState().ghost.bounds, Rect (705, 355, 210, 310));
    tickAfter (RestSchedule::saveDelay);
    ASSERT_FALSE (access().savePending());

    // The settings panel opens at least 640 × 580 and changes no placement.
    engine->openSettings();
    EXPECT_EQ (host.bounds, Rect (490, 200, 640, 620));
    EXPECT_EQ (host.face, "settings");
    userMoves (host, *engine, { 50, 50, 640, 620 });
    EXPECT_EQ (access().persistentState().visible.bounds, Rect (600, 200, 420, 620));
    EXPECT_FALSE (access().savePending());

    engine->closeSettings();
    EXPECT_EQ (host.bounds, Rect (600, 200, 420, 620));
    EXPECT_EQ (access().store().load().visible.bounds, Rect (600, 200, 420, 620));

    // Moving the ghost moves where the window will reopen.
    ghostTheWindow();
    userMoves (host, *engine, { 1000, 400, 210, 310 });
    EXPECT_EQ (access().persistentState().ghost.bounds, Rect (1000, 400, 210, 310));
    EXPECT_EQ (access().visibleBounds(), Rect (895, 245, 420, 620));
    EXPECT_TRUE (access().savePending());
}

} // namespace
} // namespace VELMOR::test
