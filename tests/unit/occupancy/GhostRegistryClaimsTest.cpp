/*
 * Checks how several GhostRegistry objects share one visible file and one ghost file to agree on
 * which window may open. Each test moves the clock `now` by hand, acts through one or more
 * registries and reads the rows back with readEntries. A hover is judged first by the visible
 * file, where a live visible row of another owner refuses it, and then by the ghost file, where
 * the topmost ghost at the point decides. Later tests cover the heartbeat, which keeps rows fresh,
 * as well as locks that cannot be entered, failed writes, paused copies and how often the files
 * are written.
 */
#include "RegistryFixture.h"

#include "../persistence/FileWatch.h"

namespace VELMOR
{
namespace
{

using namespace VELMOR::test;

using GhostRegistryClaimsTest = RegistryFixture;
using test::FolderWatch;

/** Changes with every write: each one moves a new file over the old one, or
    (a heartbeat) puts a new time over the file's own bytes.
*/
juce::String fileIdentity (const juce::File& file)
{
    // Both parts are needed: the identifier alone would miss a time written over the same file,
    // and the text alone would miss a file replaced by one with equal content.
    return juce::String (file.getFileIdentifier()) + " " + file.loadFileAsString();
}

// Finds the row by its owner, so other copies may have rows in the same file. The ASSERT guards
// the dereferences below it, but it leaves only this helper: the calling test runs on after a
// failure here.
void expectRow (const GhostRegistry& registry, const juce::File& file, const juce::String& owner, Rect bounds,
                OccupancyKind kind, double updatedAt, double order)
{
    const auto rows = registry.readEntries (file);
    const auto row = std::find_if (rows.begin(), rows.end(),
                                   [&owner] (const OccupancyEntry& candidate) { return candidate.owner == owner; });
    ASSERT_NE (row, rows.end()) << file.loadFileAsString();
    EXPECT_EQ (row->bounds, bounds);
    EXPECT_EQ (row->kind, kind);
    EXPECT_EQ (row->updatedAt, updatedAt);
    EXPECT_EQ (row->order, order);
}

// Stricter than expectRow: the file must hold one row and no other, and the pid is checked too.
// The times are compared exactly, so they have to survive being written to the file and read back.
void expectOwnRow (const GhostRegistry& registry, const juce::File& file, Rect bounds, OccupancyKind kind,
                   double updatedAt, double order)
{
    const auto rows = registry.readEntries (file);
    ASSERT_EQ (rows.size(), 1u) << file.loadFileAsString();
    EXPECT_EQ (rows[0].owner, registry.ownerId);
    EXPECT_EQ (rows[0].bounds, bounds);
    EXPECT_EQ (rows[0].kind, kind);
    EXPECT_EQ (rows[0].updatedAt, updatedAt);
    EXPECT_EQ (rows[0].order, order);
    EXPECT_EQ (rows[0].pid, ownPid());
}

//==============================================================================
TEST_F (GhostRegistryClaimsTest, ClaimVisibleRecordsTheWindowInBothFiles)
{
    const Rect bounds{ 10, 20, 420, 620 };

    // A first claim gives the row the same value for updatedAt and order. Later writes can move
    // the two apart: updatedAt says how fresh the row is, while order says since when it has
    // counted.
    registry->claimVisible (bounds, false);
    expectOwnRow (*registry, registry->visibleFile, bounds, OccupancyKind::visible, now, now);
    expectOwnRow (*registry, registry->ghostFile, bounds, OccupancyKind::visible, now, now);
    EXPECT_EQ (registry->lastVisibleWrite, now);
    EXPECT_EQ (registry->lastGhostWrite, now);

    // A new claim of the window that holds the slot replaces the own row; the
    // visible row keeps the time the slot was taken.
    now += 5.0;
    // The flag selects the kind, true giving pinned. The two files treat order differently here:
    // five seconds on, the visible row still has the old time, now - 5.0, while the ghost row gets
    // the new one.
    registry->claimVisible (bounds.translated (1, 1), true);
    expectOwnRow (*registry, registry->visibleFile, bounds.translated (1, 1), OccupancyKind::pinned, now, now - 5.0);
    expectOwnRow (*registry, registry->ghostFile, bounds.translated (1, 1), OccupancyKind::pinned, now, now);

    // Given up and taken again, the slot is taken anew.
    registry->releaseAll();
    now += 1.0;
    // The release took the old row away, and its order with it, so the visible row starts again
    // with order equal to now instead of the time of the first claim.
    registry->claimVisible (bounds, false);
    expectOwnRow (*registry, registry->visibleFile, bounds, OccupancyKind::visible, now, now);
}

//==============================================================================
struct HoverCase
{
    const char* name;
    bool ownRow;
    OccupancyKind kind;
    // Seconds taken off `now` to give the row its updatedAt, so 0.0 is a row written this instant.
    double age;
    juce::int64 pid; // -1000: a process that has exited
    bool allowed;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by its name in
// failure messages, so it has to stay in the namespace of HoverCase.
std::ostream& operator<< (std::ostream& os, const HoverCase& c)
{
    return os << c.name;
}

// Joins the registry fixture with a table of values, so every case starts from a fixture of its
// own.
class GhostRegistryHoverCases : public RegistryFixture, public ::testing::WithParamInterface<HoverCase>
{
};

TEST_P (GhostRegistryHoverCases, VisibleSlotDecidesHover)
{
    const auto& c = GetParam();
    const auto owner = c.ownRow ? registry->ownerId : juce::String ("org.velmor.calculator-other");
    // The marker is resolved here and not in the table, so exitedPid() is called only for the
    // cases that need a process that is gone.
    const auto pid = c.pid == -1000 ? exitedPid() : c.pid;
    ASSERT_TRUE (registry->writeEntries (registry->visibleFile,
                                         { entry (owner, { 0, 0, 400, 600 }, now - c.age, c.kind, pid) }));
    const auto visibleBefore = registry->visibleFile.loadFileAsString();

    // The question alone comes first. When the answer is no, the single row is live and the file
    // text must not change.
    EXPECT_EQ (registry->mayBeginHoverAt ({ 100, 100 }), c.allowed);

    // An allowed check may already have dropped a dead row, so the file is cleared and written
    // again below. The claim then meets the same rows as the check did.
    if (c.allowed)
        registry->visibleFile.deleteFile();
    else
        EXPECT_EQ (registry->visibleFile.loadFileAsString(), visibleBefore);

    ASSERT_TRUE (registry->writeEntries (registry->visibleFile,
                                         { entry (owner, { 0, 0, 400, 600 }, now - c.age, c.kind, pid) }));
    ASSERT_TRUE (registry->ghostFile.deleteFile());
    const Rect bounds{ 50, 60, 400, 600 };

    EXPECT_EQ (registry->claimVisibleFromHover (bounds), c.allowed);

    if (c.allowed)
    {
        // A stale row whose process still runs stays in the file ahead of the new one, so the own
        // row is looked for at the back and the number of rows is left open.
        const auto rows = registry->readEntries (registry->visibleFile);
        ASSERT_FALSE (rows.empty());
        EXPECT_EQ (rows.back().owner, registry->ownerId);
        EXPECT_EQ (rows.back().kind, OccupancyKind::visible);
        expectOwnRow (*registry, registry->ghostFile, bounds, OccupancyKind::visible, now, now);
    }
    else
    {
        // The row was written a second time with the same `now`, so its text equals the text saved
        // at the start. A refused claim must leave no trace: no ghost file, and both write times
        // still at zero.
        EXPECT_EQ (registry->visibleFile.loadFileAsString(), visibleBefore);
        EXPECT_FALSE (registry->ghostFile.exists());
        EXPECT_EQ (registry->lastVisibleWrite, 0.0);
        EXPECT_EQ (registry->lastGhostWrite, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Table, GhostRegistryHoverCases,
    ::testing::Values (
        // name, own row, kind, age, pid, hover allowed
        HoverCase{ "OtherVisibleBlocks", false, OccupancyKind::visible, 0.0, ownPid(), false },
        HoverCase{ "OtherPinnedNeverBlocks", false, OccupancyKind::pinned, 0.0, ownPid(), true },
        HoverCase{ "OwnVisibleDoesNotBlock", true, OccupancyKind::visible, 0.0, ownPid(), true },
        HoverCase{ "StaleOtherVisibleOfLiveProcessHoldsNoSlot", false, OccupancyKind::visible, 10.0, ownPid(), true },
        HoverCase{ "OtherVisibleAtTheStaleAgeStillBlocks", false, OccupancyKind::visible, 3.0, ownPid(), false },
        HoverCase{ "StaleOtherVisibleWithPidZeroIsGone", false, OccupancyKind::visible, 10.0, 0, true },
        HoverCase{ "StaleOtherVisibleOfExitedProcessIsGone", false, OccupancyKind::visible, 10.0, -1000, true },
        // A copy that quit without removing its row (killed, or its lock busy) holds no slot.
        HoverCase{ "FreshOtherVisibleOfExitedProcessIsGone", false, OccupancyKind::visible, 0.0, -1000, true },
        HoverCase{ "FreshOtherVisibleWithPidZeroIsGone", false, OccupancyKind::visible, 1.0, 0, true }));

TEST_F (GhostRegistryClaimsTest, OfTwoHoverClaimsOnlyTheFirstSucceeds)
{
    // Both registries live in this test process, so the pid cannot tell their rows apart. Only the
    // owner id makes one of them "another copy".
    auto other = makeRegistry();

    EXPECT_TRUE (registry->claimVisibleFromHover ({ 0, 0, 100, 100 }));
    // The two rectangles do not touch. The refusal comes from the slot being taken, not from any
    // overlap.
    EXPECT_FALSE (other->claimVisibleFromHover ({ 200, 0, 100, 100 }));
    EXPECT_FALSE (other->mayBeginHoverAt ({ 250, 50 }));

    // Once the first copy ghosts again (releasing its rows), the slot is free.
    registry->releaseFromFile (registry->visibleFile, registry->visibleLock, true);
    EXPECT_TRUE (other->claimVisibleFromHover ({ 200, 0, 100, 100 }));
}

TEST_F (GhostRegistryClaimsTest, HoverCheckRemovesDeadRowsEvenWhenTheAnswerIsNo)
{
    // The first row is ten seconds old with pid 0 and must go, the second is fresh and must refuse
    // the hover. Clearing out has to cover the whole file and must not stop at the row that
    // settles the answer.
    ASSERT_TRUE (registry->writeEntries (registry->visibleFile,
                                         { entry ("dead", { 0, 0, 10, 10 }, now - 10.0, OccupancyKind::visible, 0),
                                           entry ("live", { 0, 0, 10, 10 }, now, OccupancyKind::visible) }));

    EXPECT_FALSE (registry->mayBeginHoverAt ({ 5, 5 }));
    EXPECT_EQ (ownersOf (registry->readEntries (registry->visibleFile)), (std::vector<juce::String>{ "live" }));
}

//==============================================================================
struct GhostRow
{
    const char* owner; // "self" stands for the registry's own owner id
    Rect bounds;
    double order; // added to 1000 s, where the file keeps sub-microsecond digits
    OccupancyKind kind = OccupancyKind::ghost;
    double age = 0.0;
};

struct TopGhostCase
{
    const char* name;
    // The rows are written to the file in this order. Some cases differ only in it, to show that
    // the position in the file does not decide which ghost is on top.
    std::vector<GhostRow> rows;
    juce::Point<int> point;
    bool allowed;
};

std::ostream& operator<< (std::ostream& os, const TopGhostCase& c)
{
    return os << c.name;
}

class GhostRegistryTopGhostCases : public RegistryFixture, public ::testing::WithParamInterface<TopGhostCase>
{
};

TEST_P (GhostRegistryTopGhostCases, OnlyTheTopGhostMayOpen)
{
    const auto& c = GetParam();
    std::vector<OccupancyEntry> rows;

    for (const auto& r : c.rows)
    {
        // The own id is known only once the fixture has made the registry, so the table uses the
        // word "self" and the test puts the real id in here.
        const auto owner = juce::String (r.owner) == "self" ? registry->ownerId : juce::String (r.owner);
        rows.push_back (entry (owner, r.bounds, now - r.age, r.kind, ownPid(), 1000.0 + r.order));
    }

    ASSERT_TRUE (registry->writeEntries (registry->ghostFile, rows));
    // No visible file is written in this test, so the visible slot is free and the answer rests on
    // the ghost rows alone.
    EXPECT_EQ (registry->mayBeginHoverAt (c.point), c.allowed);
}

// Owner ids compare byte by byte: "a" < "org.velmor.calculator-..." (self) < "z".
const Rect g{ 100, 100, 200, 300 };

// The rectangle g covers x 100 to 299 and y 100 to 399, since right and bottom edges lie outside.
// Orders 5.0e-7 apart count as equal and the greater owner id wins: "z" at 0.9999995 beats self at
// 1.0. At 1.0e-5 apart the order itself decides, so "z" at 0.99999 loses. A ghost counts only if
// it contains the point: in the last case self has order 5.0 but lies elsewhere, so "a" with order
// 1.0 refuses the hover.
INSTANTIATE_TEST_SUITE_P (
    Table, GhostRegistryTopGhostCases,
    ::testing::Values (
        TopGhostCase{ "NoRowAtThePoint", { { "z", g, 5.0 } }, { 10, 10 }, true },
        TopGhostCase{ "OwnGhostAlone", { { "self", g, 1.0 } }, { 150, 150 }, true },
        TopGhostCase{ "LaterGhostOfAnotherCopyIsOnTop", { { "self", g, 1.0 }, { "a", g, 2.0 } }, { 150, 150 }, false },
        TopGhostCase{ "LaterOwnGhostIsOnTop", { { "z", g, 2.0 }, { "self", g, 3.0 } }, { 150, 150 }, true },
        TopGhostCase{ "EqualOrdersGreaterOwnerWinsFirst", { { "self", g, 1.0 }, { "a", g, 1.0 } }, { 150, 150 }, true },
        TopGhostCase{
            "EqualOrdersGreaterOwnerWinsSecond", { { "a", g, 1.0 }, { "self", g, 1.0 } }, { 150, 150 }, true },
        TopGhostCase{ "EqualOrdersGreaterOtherOwner", { { "self", g, 1.0 }, { "z", g, 1.0 } }, { 150, 150 }, false },
        TopGhostCase{ "NearOrdersTieWhateverTheFileOrderA",
                      { { "self", g, 1.0 }, { "a", g, 1.0 + 5.0e-7 } },
                      { 150, 150 },
                      true },
        TopGhostCase{ "NearOrdersTieWhateverTheFileOrderB",
                      { { "a", g, 1.0 + 5.0e-7 }, { "self", g, 1.0 } },
                      { 150, 150 },
                      true },
        TopGhostCase{ "NearOrdersTieWhateverTheFileOrderC",
                      { { "z", g, 1.0 - 5.0e-7 }, { "self", g, 1.0 } },
                      { 150, 150 },
                      false },
        TopGhostCase{ "NearOrdersTieWhateverTheFileOrderD",
                      { { "self", g, 1.0 }, { "z", g, 1.0 - 5.0e-7 } },
                      { 150, 150 },
                      false },
        TopGhostCase{
            "OrdersBeyondTheWindowDoNotTie", { { "self", g, 1.0 }, { "z", g, 1.0 - 1.0e-5 } }, { 150, 150 }, true },
        TopGhostCase{ "RightEdgeOfOwnIsOutside",
                      { { "self", g, 1.0 }, { "z", { 300, 100, 50, 50 }, 2.0 } },
                      { 300, 120 },
                      false },
        TopGhostCase{ "RightEdgeOfOtherIsOutside",
                      { { "self", g, 1.0 }, { "z", { 0, 100, 100, 50 }, 2.0 } },
                      { 100, 120 },
                      true },
        TopGhostCase{ "BottomEdgeOfOtherIsOutside",
                      { { "self", g, 1.0 }, { "z", { 100, 0, 50, 100 }, 2.0 } },
                      { 120, 100 },
                      true },
        TopGhostCase{ "PinnedWindowIsNoGhost", { { "z", g, 2.0, OccupancyKind::pinned } }, { 150, 150 }, true },
        TopGhostCase{ "PinnedWindowOverOwnGhost",
                      { { "self", g, 1.0 }, { "z", g, 2.0, OccupancyKind::pinned } },
                      { 150, 150 },
                      true },
        TopGhostCase{ "StaleGhostOnTopIsIgnored",
                      { { "self", g, 1.0 }, { "z", g, 2.0, OccupancyKind::ghost, 3.5 } },
                      { 150, 150 },
                      true },
        TopGhostCase{ "OtherGhostAtThePointOwnElsewhere",
                      { { "self", { 500, 500, 10, 10 }, 5.0 }, { "a", g, 1.0 } },
                      { 150, 150 },
                      false }));

TEST_F (GhostRegistryClaimsTest, HoverCheckRefreshesTheOwnGhostRow)
{
    // The own row is 2.0 seconds old: due for a refresh, but not yet stale. The check must bring
    // updatedAt up to now and keep the order of now - 2.5, or a mere hover check would lift the
    // ghost above the others.
    ASSERT_TRUE (registry->writeEntries (registry->ghostFile, { entry (registry->ownerId, { 0, 0, 10, 10 }, now - 2.0,
                                                                       OccupancyKind::ghost, ownPid(), now - 2.5) }));

    EXPECT_TRUE (registry->mayBeginHoverAt ({ 5, 5 }));
    expectOwnRow (*registry, registry->ghostFile, { 0, 0, 10, 10 }, OccupancyKind::ghost, now, now - 2.5);
    EXPECT_EQ (registry->lastGhostWrite, now);
}

//==============================================================================
TEST_F (GhostRegistryClaimsTest, HeartbeatWritesEachFileAtMostOncePerInterval)
{
    const Rect bounds{ 10, 10, 100, 100 };
    const auto start = now;

    registry->heartbeat (bounds, OccupancyKind::visible);
    expectOwnRow (*registry, registry->visibleFile, bounds, OccupancyKind::visible, start, start);
    expectOwnRow (*registry, registry->ghostFile, bounds, OccupancyKind::visible, start, start);

    // At 0.75 seconds no write is due, so even the moved rectangle is not recorded. At exactly 1.0
    // the write is due, and the new place and the new kind arrive together.
    now = start + 0.75;
    registry->heartbeat (bounds.translated (5, 0), OccupancyKind::visible);
    expectOwnRow (*registry, registry->visibleFile, bounds, OccupancyKind::visible, start, start);
    expectOwnRow (*registry, registry->ghostFile, bounds, OccupancyKind::visible, start, start);

    // Due again: both rows are refreshed and keep the order they had.
    now = start + 1.0;
    registry->heartbeat (bounds.translated (5, 0), OccupancyKind::pinned);
    expectOwnRow (*registry, registry->visibleFile, bounds.translated (5, 0), OccupancyKind::pinned, now, start);
    expectOwnRow (*registry, registry->ghostFile, bounds.translated (5, 0), OccupancyKind::pinned, now, start);
}

TEST_F (GhostRegistryClaimsTest, HeartbeatThatChangesOnlyItsTimeWakesNoOtherCopy)
{
    const Rect bounds{ 10, 10, 100, 100 };
    const auto pinnedBounds = bounds.translated (500, 0);
    auto pinned = makeRegistry();
    pinned->claimVisible (pinnedBounds, true);
    registry->heartbeat (bounds, OccupancyKind::visible);

    // The watch starts after both windows have their rows, so those first writes do not count as
    // something heard.
    FolderWatch watch (GhostRegistry::getLayoutFolder());
    const auto start = now;

    // Heartbeats of two windows: rows fresh, no one woken.
    for (int beat = 1; beat <= 4; ++beat)
    {
        // Each beat is a full interval after the last, so both rows really are written every time.
        // Silence therefore shows a quiet write and not a skipped one, which the row checks below
        // confirm.
        now += 1.0;
        pinned->heartbeat (pinnedBounds, OccupancyKind::pinned);
        registry->heartbeat (bounds, OccupancyKind::visible);

        for (const auto& file : { registry->visibleFile, registry->ghostFile })
        {
            expectRow (*registry, file, registry->ownerId, bounds, OccupancyKind::visible, now, start);
            expectRow (*registry, file, pinned->ownerId, pinnedBounds, OccupancyKind::pinned, now, start);
        }

        EXPECT_FALSE (watch.heardSomething()) << "heartbeat " << beat;
    }

    // What the others act on is heard: a window that becomes a ghost, a
    // ghost that moves, a row that goes.
    now += 1.0;
    registry->heartbeat (bounds, OccupancyKind::ghost);
    EXPECT_TRUE (watch.heardSomething());

    now += 1.0;
    registry->heartbeat (bounds.translated (1, 0), OccupancyKind::ghost);
    EXPECT_TRUE (watch.heardSomething());

    now += 1.0;
    // The pinned copy last beat 3.0 seconds ago, which is not yet stale. Nothing but the own time
    // changes, so nothing is heard.
    registry->heartbeat (bounds.translated (1, 0), OccupancyKind::ghost);
    EXPECT_FALSE (watch.heardSomething());

    // The pinned row is now six seconds old and is dropped from the ghost file. A row that goes is
    // a change the others must hear of, though the own rectangle and kind are the same as before.
    // The own row is exactly staleAge old and still counts.
    now += GhostRegistry::staleAge;
    registry->heartbeat (bounds.translated (1, 0), OccupancyKind::ghost);
    EXPECT_TRUE (watch.heardSomething()) << "a stale row was dropped unheard";
    EXPECT_EQ (ownersOf (registry->readEntries (registry->ghostFile)), std::vector<juce::String>{ registry->ownerId });
}

TEST_F (GhostRegistryClaimsTest, GhostHeartbeatNeverTouchesTheVisibleFile)
{
    registry->heartbeat ({ 0, 0, 10, 10 }, OccupancyKind::ghost);
    EXPECT_FALSE (registry->visibleFile.exists());
    expectOwnRow (*registry, registry->ghostFile, { 0, 0, 10, 10 }, OccupancyKind::ghost, now, now);

    // A row that a hover check would clear out: ten seconds old with pid 0. The ghost's heartbeat,
    // due after 2.0 seconds, must leave even this one alone.
    const std::vector<OccupancyEntry> visibleRows{ entry ("dead", { 0, 0, 10, 10 }, now - 10.0, OccupancyKind::visible,
                                                          0) };
    ASSERT_TRUE (registry->writeEntries (registry->visibleFile, visibleRows));
    const auto before = registry->visibleFile.loadFileAsString();

    now += 2.0;
    registry->heartbeat ({ 0, 0, 10, 10 }, OccupancyKind::ghost);
    EXPECT_EQ (registry->visibleFile.loadFileAsString(), before);
}

TEST_F (GhostRegistryClaimsTest, HeartbeatPutsBackAMissingOwnRow)
{
    auto other = makeRegistry();
    registry->heartbeat ({ 0, 0, 10, 10 }, OccupancyKind::ghost);
    // Overwrites the ghost file with only the other copy's row, so the own row is lost without its
    // registry having released it.
    ASSERT_TRUE (registry->writeEntries (registry->ghostFile, { entry (other->ownerId, { 50, 50, 10, 10 }, now) }));

    now += 1.0;
    registry->heartbeat ({ 0, 0, 10, 10 }, OccupancyKind::ghost);

    const auto rows = registry->readEntries (registry->ghostFile);
    EXPECT_EQ (ownersOf (rows), (std::vector<juce::String>{ other->ownerId, registry->ownerId }));
    // The old order went with the lost row, so the new row is placed last and takes the current
    // time as its order.
    EXPECT_EQ (rows.back().order, now);
}

//==============================================================================
TEST_F (GhostRegistryClaimsTest, ReflowAloneCreatesTheFileAndTheOwnRow)
{
    // The ghost would reach x = 2110 in an area 1920 wide. It is pushed left until its right edge
    // meets the border: 1920 - 210 = 1710. That counts as moved, although no other row was in the
    // way.
    const auto result = registry->reflowGhost ({ 1900, 100, 210, 310 }, { 0, 0, 1920, 1080 });

    EXPECT_EQ (result.bounds, Rect (1710, 100, 210, 310));
    EXPECT_TRUE (result.moved);
    EXPECT_FALSE (result.overlapping);
    expectOwnRow (*registry, registry->ghostFile, result.bounds, OccupancyKind::ghost, now, now);
    EXPECT_EQ (registry->lastGhostWrite, now);
}

TEST_F (GhostRegistryClaimsTest, ReflowAvoidsEveryLiveRowOfOtherCopies)
{
    const Rect ghost{ 100, 100, 50, 50 };
    const Rect area{ 0, 0, 1000, 1000 };

    for (const auto kind : { OccupancyKind::ghost, OccupancyKind::visible, OccupancyKind::pinned })
    {
        // The own row starts out as visible with an order seven seconds old. Reflow must turn it
        // into a ghost, refresh its time and keep both its order and its place as the first row.
        ASSERT_TRUE (registry->writeEntries (registry->ghostFile, { entry (registry->ownerId, ghost, now - 1.0,
                                                                           OccupancyKind::visible, ownPid(), now - 7.0),
                                                                    entry ("other", ghost, now, kind) }));

        const auto result = registry->reflowGhost (ghost, area);
        // The obstacle covers the ghost exactly, from x = 100. The ghost goes to its left with a
        // gap of 12: 100 - 12 - 50 = 38. The kind of the obstacle makes no difference here, unlike
        // in the hover check, where pinned rows do not count.
        EXPECT_EQ (result.bounds, Rect (38, 100, 50, 50)) << occupancyKindToText (kind);
        EXPECT_TRUE (result.moved);

        const auto rows = registry->readEntries (registry->ghostFile);
        ASSERT_EQ (rows.size(), 2u);
        EXPECT_EQ (rows[0].bounds, result.bounds);
        EXPECT_EQ (rows[0].kind, OccupancyKind::ghost);
        EXPECT_EQ (rows[0].updatedAt, now);
        EXPECT_EQ (rows[0].order, now - 7.0);
    }

    // A stale row is no obstacle and is dropped.
    ASSERT_TRUE (registry->writeEntries (registry->ghostFile, { entry ("other", ghost, now - 3.5) }));
    const auto result = registry->reflowGhost (ghost, area);
    EXPECT_EQ (result.bounds, ghost);
    EXPECT_FALSE (result.moved);
    EXPECT_EQ (ownersOf (registry->readEntries (registry->ghostFile)),
               (std::vector<juce::String>{ registry->ownerId }));
}

//==============================================================================
TEST_F (GhostRegistryClaimsTest, LockFailuresSkipTheFileAsEachOperationSays)
{
    // A file where the lock folder should be: neither lock can be entered.
    writeText (UserInterProcessLock::getDefaultLockFolder(), "in the way");
    const Rect bounds{ 0, 0, 100, 100 };

    // Without the lock an operation can neither read nor write the rows in peace, so the claims
    // and the hover check answer no. claimVisible and heartbeat return nothing and just leave the
    // files alone.
    EXPECT_FALSE (registry->writeVisibleClaim (bounds, false, false));
    EXPECT_FALSE (registry->claimVisibleFromHover (bounds));
    EXPECT_FALSE (registry->mayBeginHoverAt ({ 5, 5 }));
    registry->claimVisible (bounds, false);
    registry->heartbeat (bounds, OccupancyKind::visible);

    // The ghost sticks out of the area at x = -50, yet it comes back unchanged: without the lock,
    // reflow does not even push it inside the area.
    const auto result = registry->reflowGhost ({ -50, 0, 100, 100 }, { 0, 0, 1000, 1000 });
    EXPECT_EQ (result.bounds, Rect (-50, 0, 100, 100));
    EXPECT_FALSE (result.moved);
    EXPECT_FALSE (result.overlapping);

    EXPECT_FALSE (registry->visibleFile.exists());
    EXPECT_FALSE (registry->ghostFile.exists());
    EXPECT_EQ (registry->lastVisibleWrite, 0.0);
    EXPECT_EQ (registry->lastGhostWrite, 0.0);
}

TEST_F (GhostRegistryClaimsTest, HoverClaimSucceedsWhenOnlyTheGhostLockFails)
{
    // A folder where the ghost lock's file should be: only that lock fails.
    ASSERT_TRUE (UserInterProcessLock::getDefaultLockFolder()
                     .getChildFile (GhostRegistry::ghostLockName)
                     .createDirectory()
                     .wasOk());

    // The visible lock alone decides the claim. The ghost row is left out when its lock fails, and
    // lastGhostWrite stays at zero because nothing was written.
    EXPECT_TRUE (registry->claimVisibleFromHover ({ 0, 0, 100, 100 }));
    EXPECT_EQ (ownersOf (registry->readEntries (registry->visibleFile)),
               (std::vector<juce::String>{ registry->ownerId }));
    EXPECT_FALSE (registry->ghostFile.exists());
    EXPECT_EQ (registry->lastGhostWrite, 0.0);
}

TEST_F (GhostRegistryClaimsTest, AFailedVisibleWriteRefusesNothingAndIsTriedAgain)
{
    // A folder that is not empty stands where the visible file should be:
    // no write can put the file in place.
    const auto inside = registry->visibleFile.getChildFile ("inside");
    // In JUCE, create() also makes the missing parent folders, so the path of the visible file
    // itself becomes a folder with something in it.
    ASSERT_TRUE (inside.create().wasOk());

    // The lock decided: the hover opens, the window is recorded where it can
    // be, and the visible row is owed.
    EXPECT_TRUE (registry->mayBeginHoverAt ({ 5, 5 }));
    EXPECT_TRUE (registry->claimVisibleFromHover ({ 0, 0, 100, 100 }));
    // The write time moves only when a write succeeds. Left at zero, it makes the next heartbeat
    // due at once.
    EXPECT_EQ (registry->lastVisibleWrite, 0.0);
    EXPECT_EQ (ownersOf (registry->readEntries (registry->ghostFile)),
               (std::vector<juce::String>{ registry->ownerId }));

    // Once the file can be written, the next heartbeat writes the row.
    ASSERT_TRUE (inside.deleteFile());
    now += 0.25;
    // Only 0.25 seconds have passed, well short of the refresh interval, so the row appears only
    // because the earlier write is still owed. An empty folder remains at the path, and the write
    // has to get past it.
    registry->heartbeat ({ 0, 0, 100, 100 }, OccupancyKind::visible);
    expectOwnRow (*registry, registry->visibleFile, { 0, 0, 100, 100 }, OccupancyKind::visible, now, now);

    // Another copy that is refused is refused by the lock and the rows alone.
    auto other = makeRegistry();
    EXPECT_FALSE (other->claimVisibleFromHover ({ 500, 0, 100, 100 }));
}

//==============================================================================
TEST_F (GhostRegistryClaimsTest, AStoppedCopysRowStaysButHoldsNoSlot)
{
    auto stopped = makeRegistry();
    stopped->claimVisible ({ 0, 0, 400, 600 }, false);

    now += GhostRegistry::staleAge + 0.5;
    // The stopped copy's row is 3.5 seconds old and therefore stale, so it no longer refuses the
    // hover even though its pid belongs to a running process.
    EXPECT_TRUE (registry->mayBeginHoverAt ({ 900, 100 }));
    EXPECT_TRUE (registry->claimVisibleFromHover ({ 800, 0, 400, 600 }));

    // Its process lives: the row stays, so the copy finds it if it continues.
    EXPECT_EQ (ownersOf (registry->readEntries (registry->visibleFile)),
               (std::vector<juce::String>{ stopped->ownerId, registry->ownerId }));
}

TEST_F (GhostRegistryClaimsTest, ACopyStoppedAsTheWindowGivesUpTheSlotAnotherTookMeanwhile)
{
    const Rect bounds{ 0, 0, 400, 600 };
    auto pinned = makeRegistry();
    auto alone = makeRegistry();
    registry->claimVisible (bounds, false);
    pinned->claimVisible (bounds.translated (500, 0), true);

    now += GhostRegistry::staleAge + 0.5;
    auto other = makeRegistry();
    // This claim is made while the first window's row is stale, which is what takes the slot away
    // from it.
    ASSERT_TRUE (other->claimVisibleFromHover (bounds.translated (900, 0)));
    const auto before = registry->readEntries (registry->visibleFile);

    registry->heartbeat (bounds, OccupancyKind::visible);
    EXPECT_TRUE (registry->hasLostVisibleSlot());
    // The own row is still the first in the file, as it was written first. A copy that lost the
    // slot must not refresh it, or its old row would look live again beside the new holder's.
    EXPECT_EQ (registry->readEntries (registry->visibleFile)[0].updatedAt, before[0].updatedAt);

    // A pinned window never held the slot: it refreshes as usual.
    pinned->heartbeat (bounds.translated (500, 0), OccupancyKind::pinned);
    EXPECT_FALSE (pinned->hasLostVisibleSlot());
    EXPECT_EQ (pinned->lastVisibleWrite, now);

    // Releasing also clears the lost state, so the registry can start afresh with its next claim.
    registry->releaseAll();
    EXPECT_FALSE (registry->hasLostVisibleSlot());

    // Stopped while nobody took the slot: it simply comes back.
    other->releaseAll();
    alone->claimVisible (bounds, false);
    // The same pause as before, but with no visible claim by another copy during it. Age alone
    // must not cost a window its slot.
    now += GhostRegistry::staleAge + 0.5;
    alone->heartbeat (bounds, OccupancyKind::visible);
    EXPECT_FALSE (alone->hasLostVisibleSlot());
    EXPECT_EQ (alone->lastVisibleWrite, now);
}

// A suspend, every copy stopped at once, or the wall clock jumping forward
// ages every row while nothing runs: whichever copy runs first, no window
// lost its slot, since nobody claimed it in the meantime.
TEST_F (GhostRegistryClaimsTest, CopiesPausedTogetherKeepTheirWindowsWhicheverRunsFirst)
{
    const Rect bounds{ 0, 0, 400, 600 };

    for (const bool earlierRunsFirst : { true, false })
    {
        SCOPED_TRACE (earlierRunsFirst ? "the copy opened first runs first" : "the copy opened last runs first");
        auto earlier = makeRegistry();
        auto later = makeRegistry();
        earlier->claimVisible (bounds, false);
        now += 1.0;
        // claimVisible does not ask whether the slot is free, as claimVisibleFromHover does, so
        // two visible windows can stand side by side. The later order in this row must not make
        // the earlier copy think it lost its slot.
        later->claimVisible (bounds.translated (500, 0), false);

        for (int tick = 0; tick < 3; ++tick)
        {
            now += GhostRegistry::refreshInterval;
            earlier->heartbeat (bounds, OccupancyKind::visible);
            later->heartbeat (bounds.translated (500, 0), OccupancyKind::visible);
        }

        // Ten seconds make both rows stale at once, with neither copy having run in between.
        now += 10.0;
        auto& first = earlierRunsFirst ? earlier : later;
        auto& second = earlierRunsFirst ? later : earlier;

        for (int tick = 0; tick < 3; ++tick)
        {
            first->heartbeat (bounds, OccupancyKind::visible);
            // The second copy runs just after the first has refreshed, so it finds a fresh row of
            // another owner next to its own stale one. A fresh updatedAt is only a heartbeat and
            // must not be taken for a new claim.
            now += 0.02;
            second->heartbeat (bounds.translated (500, 0), OccupancyKind::visible);
            now += GhostRegistry::refreshInterval;
        }

        EXPECT_FALSE (earlier->hasLostVisibleSlot());
        EXPECT_FALSE (later->hasLostVisibleSlot());
        // Both rows have to go before the next round, which makes new registries on the same
        // files.
        earlier->releaseAll();
        later->releaseAll();
    }
}

TEST_F (GhostRegistryClaimsTest, OverlapCheckWritesOnlyWhenTheOwnRowChangesOrARefreshIsDue)
{
    const Rect ghost{ 100, 100, 210, 310 };
    const Rect area{ 0, 0, 1920, 1080 };
    const auto start = now;

    registry->reflowGhost (ghost, area);
    auto identity = fileIdentity (registry->ghostFile);

    // Four checks a second with nothing changed: not one write.
    for (int i = 1; i <= 3; ++i)
    {
        // The checks fall at 0.25, 0.5 and 0.75 seconds, all before the refresh is due at 1.0.
        now = start + 0.25 * i;
        EXPECT_FALSE (registry->reflowGhost (ghost, area).moved);
        EXPECT_EQ (fileIdentity (registry->ghostFile), identity) << "check " << i;
    }

    EXPECT_EQ (registry->lastGhostWrite, start);

    // Due: the row is refreshed, keeping its order.
    now = start + 1.0;
    registry->reflowGhost (ghost, area);
    EXPECT_NE (fileIdentity (registry->ghostFile), identity);
    expectOwnRow (*registry, registry->ghostFile, ghost, OccupancyKind::ghost, now, start);
    identity = fileIdentity (registry->ghostFile);

    // Another copy's rectangle moves in: the own row changes, written at once.
    auto other = makeRegistry();
    now += 0.1;
    other->claimVisible (ghost, false);
    // The other copy's claim has itself changed the ghost file. Taking the identity again here
    // makes sure that the difference found below comes from the reflow.
    identity = fileIdentity (registry->ghostFile);
    EXPECT_TRUE (registry->reflowGhost (ghost, area).moved);
    // Only 0.1 seconds have passed since the last refresh, so this write is owed to the changed
    // rectangle and not to the clock.
    EXPECT_NE (fileIdentity (registry->ghostFile), identity);
    EXPECT_EQ (registry->lastGhostWrite, now);
}

TEST_F (GhostRegistryClaimsTest, ARefusedHoverWritesNoMoreThanAHeartbeatWould)
{
    const Rect ghost{ 100, 100, 210, 310 };
    auto visible = makeRegistry();
    visible->claimVisible ({ 800, 100, 420, 620 }, false);
    registry->reflowGhost (ghost, { 0, 0, 1920, 1080 });

    auto visibleIdentity = fileIdentity (registry->visibleFile);
    auto ghostIdentity = fileIdentity (registry->ghostFile);
    int visibleWrites = 0, ghostWrites = 0;

    // The pointer rests on the ghost for two seconds, one check per 33 ms tick.
    for (int tick = 0; tick < 60; ++tick)
    {
        // Sixty ticks add up to 1.98 seconds. The visible copy sends no heartbeat meanwhile, but
        // its row stays under the stale age and refuses the hover up to the last tick.
        now += 0.033;
        EXPECT_FALSE (registry->mayBeginHoverAt (ghost.getCentre()));

        // The exchange stores the new identity and returns the old one. The comparison is
        // therefore old against new, and its result adds 1 for a tick that changed the file and 0
        // otherwise.
        visibleWrites += std::exchange (visibleIdentity, fileIdentity (registry->visibleFile)) != visibleIdentity;
        ghostWrites += std::exchange (ghostIdentity, fileIdentity (registry->ghostFile)) != ghostIdentity;
    }

    EXPECT_EQ (visibleWrites, 0);
    EXPECT_EQ (ghostWrites, 0) << "the hover is refused by the visible file, before the ghost file";

    // Without a visible copy the ghost file is read on every tick, written at
    // most once per refresh interval.
    visible->releaseAll();

    for (int tick = 0; tick < 60; ++tick)
    {
        now += 0.033;
        // The point lies away from the ghost, so the answer does not matter here. What counts is
        // that each call now gets as far as the ghost file.
        registry->mayBeginHoverAt ({ 1500, 900 });
        ghostWrites += std::exchange (ghostIdentity, fileIdentity (registry->ghostFile)) != ghostIdentity;
    }

    // The own row was last written before the first loop, so the first tick here is due. The next
    // write comes 31 ticks later, after 31 * 0.033 = 1.023 seconds, and a third would need tick
    // 63. That makes two writes, and the upper bound leaves room for one more.
    EXPECT_GE (ghostWrites, 2);
    EXPECT_LE (ghostWrites, 3);
    // By now the clock is a long sum of 0.033 steps, so the time read back is compared with the
    // small tolerance of EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ (registry->readEntries (registry->ghostFile)[0].updatedAt, registry->lastGhostWrite);
}

} // namespace
} // namespace VELMOR
