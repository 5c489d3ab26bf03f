#include "EngineFixture.h"

#include "engine/GhostGeometry.h"

#include <functional>

namespace VELMOR::test
{
namespace
{

const Rect window{ 100, 100, 420, 620 };
const Rect ghost{ 205, 255, 210, 310 };
const Rect screen{ 0, 0, 1920, 1080 };

/** Paths that can strand the user: a window that reopens where the pointer is
    not, at a size the user never chose, or a ghost that opens on its own. */
class EngineRecoveryTest : public EngineFixture
{
protected:
    /** Rests the pointer on the ghost and lets the hover delay and the reveal run. */
    void revealByHover()
    {
        host.pointer = { 1800, 1000 };
        tickAfter (33);
        pointAt (host.bounds.getCentre());
        runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 64);
    }

    /** Ends the running copy and forgets every file it wrote, for the next case. */
    void startOver()
    {
        engine.reset();
        others.clear();
        ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile ("VELMOR")
                         .deleteRecursively());
    }
};

} // namespace

TEST_F (EngineRecoveryTest, GhostingFromTheSettingsFaceKeepsTheCalculatorRectangle)
{
    for (const bool globalCommand : { false, true })
    {
        SCOPED_TRACE (globalCommand ? "global command" : "ghost request");
        startEngine();
        pointAt (window.getCentre());
        engine->openSettings();
        ASSERT_GE (host.bounds.getWidth(), 640);

        if (globalCommand)
            engine->globalGhostCommand();
        else
            engine->requestGhost();

        runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32);
        ASSERT_EQ (state(), EngineState::ghost);
        EXPECT_EQ (host.bounds, ghost);
        EXPECT_EQ (access().visibleBounds(), window);
        EXPECT_EQ (access().store().load().visible.bounds, window);

        revealByHover();
        EXPECT_EQ (state(), EngineState::visible);
        EXPECT_EQ (host.bounds, window);
        EXPECT_EQ (host.face, "application");

        engine.reset();
        EXPECT_EQ (SettingsStore ("org.velmor.calculator").load().visible.bounds, window);
    }
}

TEST_F (EngineRecoveryTest, AGlobalCommandShiftsTheWindowPlacementWithADisplacedGhost)
{
    // Another copy's ghost already sits where this window's ghost would go.
    otherCopy().reserveGhost (ghost, screen);

    startEngine();
    pointAt (window.getCentre());
    engine->globalGhostCommand();

    runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32);
    ASSERT_EQ (state(), EngineState::ghost);
    const auto target = host.bounds;
    ASSERT_NE (target, ghost);

    const auto shifted = window + (target.getPosition() - ghost.getPosition());
    EXPECT_EQ (access().visibleBounds(), shifted);
    EXPECT_EQ (access().store().load().visible.bounds, shifted);

    revealByHover();
    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_EQ (host.bounds, shifted);
    EXPECT_TRUE (host.bounds.contains (host.pointer));
}

TEST_F (EngineRecoveryTest, AGhostArrivingUnderARestingPointerStaysClosed)
{
    struct Case
    {
        const char* path;
        std::function<void (juce::Point<int> rest)> glide;
    };

    // Each path ends with the ghost gliding to a free place; the pointer comes
    // to rest before the glide starts and does not move again.
    const Case cases[] = {
        { "the glide after ghosting",
          [this] (juce::Point<int> rest)
          {
              otherCopy().reserveGhost (ghost, screen);
              startEngine();
              pointAt (window.getCentre());
              host.pointer = { 1800, 1000 };
              engine->pointerLeft();
              runFor (EngineTransitions::leaveDelay + 32);
              ASSERT_EQ (state(), EngineState::ghosting);
              host.pointer = rest;
              runFor (EngineTransitions::ghostingDuration);
              ASSERT_EQ (state(), EngineState::settling);
          } },
        { "the glide after a drop onto another ghost",
          [this] (juce::Point<int> rest)
          {
              const Rect otherGhost{ 900, 300, 210, 310 };
              otherCopy().reserveGhost (otherGhost, screen);
              startEngine();
              ghostTheWindow();

              engine->dragStarted();
              host.bounds = otherGhost.translated (20, 20);
              host.pointer = rest == juce::Point<int>() ? host.bounds.getCentre() : rest;
              engine->windowBoundsChanged();
              engine->dragEnded();
              ASSERT_EQ (state(), EngineState::settling);
          } },
        { "the glide off another copy's window",
          [this] (juce::Point<int> rest)
          {
              startEngine();
              ghostTheWindow();
              host.pointer = rest;
              runFor (200, 33);
              otherCopy().claimVisible ({ 150, 200, 420, 620 }, false);
              tickAfter (RestSchedule::overlapCheckInterval);
              ASSERT_EQ (state(), EngineState::settling);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);

        // Where the ghost lands, found by a first run.
        c.glide ({});
        ASSERT_FALSE (HasFatalFailure());
        const auto landing = access().ghostTarget().getCentre();
        startOver();

        // Now the pointer rests there while the ghost glides in under it. The
        // window system reports the pointer entering the moving window, at a
        // position read against the window's new place.
        c.glide (landing);
        ASSERT_FALSE (HasFatalFailure());
        const auto misread = host.pointer + juce::Point<int> (7, -5);

        // The reports of the window's moves arrive as the window manager
        // catches up with them: a busy one (a crowd of copies moving at
        // once) seconds later, long after it answered the last move.
        for (int i = 0; i < 250; ++i)
        {
            tickAfter (16);
            engine->pointerEntered (misread);
        }

        ASSERT_EQ (state(), EngineState::ghost) << "the ghost opened under a pointer that did not move";

        if (host.pointer == landing)
        {
            EXPECT_TRUE (host.bounds.contains (host.pointer));
        }

        // The pointer moves: now it opens (once no other copy is open).
        for (auto& other : others)
            other->releaseAll();

        pointAt (host.bounds.getCentre() + juce::Point<int> (1, 1));
        runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 64);
        EXPECT_EQ (state(), EngineState::visible);

        startOver();
    }
}

TEST_F (EngineRecoveryTest, ARevealOpensTheWholeWindowOnTheScreenAroundItsGhost)
{
    struct Case
    {
        const char* what;
        Rect window;
        Rect expectedReveal;
    };

    const Case cases[] = {
        // 81 pixels left on screen at the right edge: the ghost is pulled in,
        // the window opens around it, inside the screen.
        { "parked off the right edge", { 1839, 300, 420, 620 }, { 1500, 300, 420, 620 } },
        { "parked off the bottom edge", { 700, 1040, 420, 620 }, { 700, 460, 420, 620 } },
        // On the screen: exactly where it was.
        { "on the screen", window, window },
        // Containing the ghost's centre but not whole on the screen: moved
        // onto it, never shrunk.
        { "partly off the left edge", { -150, 100, 420, 620 }, { 0, 100, 420, 620 } },
        { "its ghost at the right edge", { 1600, 300, 420, 620 }, { 1500, 300, 420, 620 } },
        { "its ghost in the bottom right corner", { 1600, 560, 420, 620 }, { 1500, 460, 420, 620 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startEngine();
        pointAt (window.getCentre());
        host.bounds = c.window;
        engine->windowBoundsChanged();
        engine->requestGhost();
        runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32);
        ASSERT_EQ (state(), EngineState::ghost);
        EXPECT_TRUE (screen.contains (host.bounds));

        const auto ghostCentre = host.bounds.getCentre();
        revealByHover();
        EXPECT_EQ (state(), EngineState::visible);
        EXPECT_EQ (host.bounds, c.expectedReveal);
        EXPECT_TRUE (host.bounds.contains (ghostCentre));

        startOver();
    }
}

TEST_F (EngineRecoveryTest, TheFirstStartPutsTheWholeCalculatorOnTheScreen)
{
    struct Case
    {
        Rect display;
        Rect expected;
    };

    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, window },
        { { 0, 0, 800, 600 }, { 100, 0, 420, 600 } },
        { { 0, 0, 800, 720 }, { 100, 100, 420, 620 } },
        { { 0, 0, 800, 700 }, { 100, 80, 420, 620 } },
        { { 0, 0, 400, 300 }, { 0, 0, 400, 300 } },
        { { 1920, 200, 1024, 600 }, { 1920, 200, 420, 600 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.display.toString());
        displays = { { c.display, c.display, 1.0 } };
        startEngine();
        EXPECT_EQ (host.bounds, c.expected);
        EXPECT_TRUE (c.display.contains (host.bounds));
        startOver();
    }

    // A saved place is the user's: only recovered onto the displays.
    displays = { { { 0, 0, 800, 600 }, { 0, 0, 800, 600 }, 1.0 } };
    SettingsStore ("org.velmor.calculator")
        .save (
            []
            {
                PersistentState saved;
                saved.visible = capturePlacement ({ 300, 100, 420, 620 }, DisplayList ({ { screen, screen, 1.0 } }));
                return saved;
            }());
    startEngine();
    EXPECT_EQ (host.bounds, Rect (300, 100, 420, 600));
}

} // namespace VELMOR::test
