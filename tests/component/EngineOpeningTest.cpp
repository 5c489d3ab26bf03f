#include "EngineFixture.h"

namespace VELMOR::test
{
namespace
{

const Rect screen{ 0, 0, 1920, 1080 };
const Rect saved{ 100, 100, 420, 620 };

// With the window at its saved place, these three leave no room on the
// screen for another window.
const Rect othersFillingTheScreen[]{ { 540, 0, 420, 620 }, { 980, 0, 420, 620 }, { 1420, 0, 420, 620 } };

/** Copies that open while other copies' windows are open. */
class EngineOpeningTest : public EngineFixture
{
protected:
    /** Another copy of the program in this process, over a window of its own. */
    struct SecondCopy
    {
        explicit SecondCopy (EngineSources sources)
            : engine (host, ApplicationDescriptor::calculator(), std::move (sources))
        {
            host.onMoved = [this] { engine.windowBoundsChanged(); };
        }

        FakeWindowHost host;
        Engine engine;
    };

    /** Both copies' clocks on, then a tick of each, as their own timers do. */
    void tickBoth (SecondCopy& second, double milliseconds)
    {
        tickAfter (milliseconds);
        second.host.answerWindowManager();
        second.engine.sharedFileChanged (Engine::SharedFile::occupancy);
        EngineAccess{ second.engine }.tick();
    }

    std::vector<OccupancyKind> visibleKinds()
    {
        std::vector<OccupancyKind> kinds;

        for (const auto& row : access().registry().readEntries (access().registry().visibleFile))
            kinds.push_back (row.kind);

        return kinds;
    }
};

TEST_F (EngineOpeningTest, ASecondCopyOpensBesideTheFirstWhoseWindowStaysWhenTheSecondGhosts)
{
    startEngine();
    ASSERT_EQ (host.bounds, saved);

    // Started from the same settings, so from the same saved place.
    SecondCopy second (sources());
    second.engine.start();

    const auto beside = second.host.bounds;
    EXPECT_EQ (beside, saved.withX (saved.getRight() + GhostRegistry::ghostGap));
    EXPECT_TRUE (screen.contains (beside));
    EXPECT_EQ (host.bounds, saved);
    EXPECT_EQ (visibleKinds(), (std::vector<OccupancyKind>{ OccupancyKind::visible, OccupancyKind::visible }));

    // The pointer leaves the second window: it ghosts, clear of the first
    // window, which stays open where it was all along.
    second.host.pointer = beside.getCentre();
    second.engine.pointerEntered (second.host.pointer);
    second.host.pointer = { 1800, 1000 };
    second.engine.pointerLeft();

    for (int i = 0; i < 60; ++i)
        tickBoth (second, 16);

    EXPECT_EQ (EngineAccess{ second.engine }.state(), EngineState::ghost);
    EXPECT_FALSE (second.host.bounds.expanded (GhostRegistry::ghostGap - 1).intersects (saved));
    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_EQ (host.bounds, saved);
    EXPECT_EQ (visibleKinds(), (std::vector<OccupancyKind>{ OccupancyKind::visible }));
}

TEST_F (EngineOpeningTest, OnAScreenFullOfWindowsItOpensAtItsPlaceAndTheWindowUnderItIsAskedToStepAside)
{
    auto& under = otherCopy();
    under.claimVisible (saved, false);
    const std::pair<GhostRegistry*, bool> besides[]{ { &otherCopy(), true },
                                                     { &otherCopy(), false },
                                                     { &otherCopy(), false } };

    for (size_t i = 0; i < std::size (besides); ++i)
        besides[i].first->claimVisible (othersFillingTheScreen[i], besides[i].second);

    startEngine();
    EXPECT_EQ (host.bounds, saved);

    // Only the window under it gives up its slot, at its next claim; the
    // others, the pinned one too, keep theirs.
    EXPECT_FALSE (under.writeVisibleClaim (saved, false, false));
    EXPECT_TRUE (under.hasLostVisibleSlot());

    for (size_t i = 0; i < std::size (besides); ++i)
    {
        EXPECT_TRUE (besides[i].first->writeVisibleClaim (othersFillingTheScreen[i], besides[i].second, false));
        EXPECT_FALSE (besides[i].first->hasLostVisibleSlot());
    }
}

TEST_F (EngineOpeningTest, AnOpenWindowAskedToStepAsideGhostsClearOfTheCopyThatOpenedOverIt)
{
    for (const auto& window : othersFillingTheScreen)
        otherCopy().claimVisible (window, false);

    startEngine();
    ASSERT_EQ (host.bounds, saved);
    tickAfter (16);

    // A copy that finds no free place opens over this window.
    auto& newcomer = otherCopy();
    const auto place = newcomer.claimOpeningPlace (saved, screen, false);
    ASSERT_TRUE (place.has_value());
    EXPECT_EQ (*place, saved);
    newcomer.claimVisible (*place, false);

    // The change of the file is read at once, not at the next heartbeat.
    tickAfter (16);
    EXPECT_EQ (state(), EngineState::ghosting);
    runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32);
    EXPECT_EQ (state(), EngineState::ghost);
    EXPECT_EQ (host.bounds.getWidth(), 210);

    for (const auto& window : othersFillingTheScreen)
        EXPECT_FALSE (host.bounds.intersects (window)) << host.bounds.toString();

    EXPECT_FALSE (host.bounds.intersects (saved)) << host.bounds.toString();

    const auto& registry = access().registry();
    for (const auto& row : registry.readEntries (registry.visibleFile))
        EXPECT_NE (row.owner, registry.ownerId);
}

} // namespace
} // namespace VELMOR::test
