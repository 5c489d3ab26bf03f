/*
 * Checks how occupancy rows are read from and written to JSON files, which rows an update prunes,
 * and how a registry removes its own rows again. Tests put text or rows straight into a registry's
 * two files, let a registry act on them, and compare the owners read back. A second registry with
 * its own owner id plays another running copy. Time comes from the fixture's clock, so a row's age
 * is set by subtracting from now and no test has to wait. The files start out absent, because
 * building a registry creates nothing on disk.
 */
#include "RegistryFixture.h"

namespace VELMOR
{
namespace
{

using namespace VELMOR::test;

using GhostRegistryTest = RegistryFixture;

//==============================================================================
struct ReadCase
{
    // Shown only when GoogleTest prints the parameter: no name generator is passed below, so the
    // tests themselves are numbered.
    const char* name;
    const char* text;
    // Compared as a whole vector, so the order and number of the rows count as well as the owners.
    std::vector<juce::String> expectedOwners;
};

// GoogleTest finds this operator by argument-dependent lookup and prints the case's name instead
// of a dump of its bytes.
std::ostream& operator<< (std::ostream& os, const ReadCase& c)
{
    return os << c.name;
}

class GhostRegistryReadCases : public GhostRegistryTest, public ::testing::WithParamInterface<ReadCase>
{
};

// Nothing but readEntries runs on the text, so a row missing from the result was dropped while
// reading and not by pruning.
TEST_P (GhostRegistryReadCases, ReadsOnlyUsableRows)
{
    writeText (registry->ghostFile, GetParam().text);
    EXPECT_EQ (ownersOf (registry->readEntries (registry->ghostFile)), GetParam().expectedOwners);
}

// A row needs a non-empty owner and a positive width and height. The position is optional, as
// kept-1 shows, and unknown keys such as "extra" are ignored. One bad row costs only itself: the
// two good ones at the end are still read. Text that does not parse, or whose top level is not an
// array, gives no rows at all.
INSTANTIATE_TEST_SUITE_P (Table, GhostRegistryReadCases,
                          ::testing::Values (ReadCase{ "Empty", "", {} },
                                             ReadCase{ "NotJson", "[{\"owner\": \"a\", ", {} },
                                             ReadCase{ "ObjectAtTopLevel",
                                                       R"({"owner": "a", "x": 0, "y": 0, "width": 10, "height": 10})",
                                                       {} },
                                             ReadCase{ "EmptyArray", "[]", {} },
                                             ReadCase{ "SkipsWhatCannotBeUsed",
                                                       R"([1, "b", [], null,
                       {"owner": "zero-width", "x": 0, "y": 0, "width": 0, "height": 10},
                       {"owner": "negative-height", "x": 0, "y": 0, "width": 10, "height": -1},
                       {"owner": "", "x": 0, "y": 0, "width": 10, "height": 10},
                       {"x": 0, "y": 0, "width": 10, "height": 10},
                       {"owner": "no-size"},
                       {"owner": "kept-1", "width": 1, "height": 1},
                       {"owner": "kept-2", "x": 5, "y": 6, "width": 7, "height": 8, "extra": true}])",
                                                       { "kept-1", "kept-2" } }));

TEST_F (GhostRegistryTest, ReadConvertsValuesAndKinds)
{
    // Row a holds fractions and a large pid, b to g go through the spellings and types of "kind",
    // and h holds values no int rectangle can carry, plus a height given as a string, of which the
    // leading digits count: "12px" becomes 12.
    writeText (registry->ghostFile, R"([
        {"owner": "a", "x": 10.9, "y": -3.7, "width": 20.5, "height": 30, "updatedAt": 12.25, "order": 11.5, "pid": 9007199254740993, "kind": "pinned"},
        {"owner": "b", "x": 0, "y": 0, "width": 1, "height": 1, "kind": "visible"},
        {"owner": "c", "x": 0, "y": 0, "width": 1, "height": 1, "kind": "Visible"},
        {"owner": "d", "x": 0, "y": 0, "width": 1, "height": 1, "kind": "PINNED"},
        {"owner": "e", "x": 0, "y": 0, "width": 1, "height": 1, "kind": "window"},
        {"owner": "f", "x": 0, "y": 0, "width": 1, "height": 1, "kind": 1},
        {"owner": "g", "x": 0, "y": 0, "width": 1, "height": 1},
        {"owner": "h", "x": -1e300, "y": 99999999999999, "width": 1e300, "height": "12px"}])");

    const auto rows = registry->readEntries (registry->ghostFile);
    // Has to be fatal: the checks below index up to row 7.
    ASSERT_EQ (rows.size(), 8u);

    // Hostile numbers saturate far outside any desktop instead of overflowing.
    EXPECT_EQ (rows[7].bounds, Rect (-(1 << 24), 1 << 24, 1 << 24, 12));

    // Fractions are cut towards zero, not rounded or floored: 10.9 gives 10, -3.7 gives -3 and
    // 20.5 gives 20.
    EXPECT_EQ (rows[0].bounds, Rect (10, -3, 20, 30));
    EXPECT_EQ (rows[0].updatedAt, 12.25);
    EXPECT_EQ (rows[0].order, 11.5);
    // This is 2^53 + 1, which a double cannot hold. The check passes only if the number stays a
    // 64-bit integer all the way from the text.
    EXPECT_EQ (rows[0].pid, 9007199254740993LL);
    EXPECT_EQ (rows[0].kind, OccupancyKind::pinned);
    EXPECT_EQ (rows[1].kind, OccupancyKind::visible);
    // Row b has neither "updatedAt" nor "pid"; missing numbers read as zero.
    EXPECT_EQ (rows[1].updatedAt, 0.0);
    EXPECT_EQ (rows[1].pid, 0);

    // Rows c to g: the kind is matched case-sensitively, and another spelling, an unknown word, a
    // number or a missing key all fall back to ghost. The row itself is kept.
    for (size_t i = 2; i < 7; ++i)
        EXPECT_EQ (rows[i].kind, OccupancyKind::ghost) << rows[i].owner;
}

TEST_F (GhostRegistryTest, ReadOfMissingFileOrFolderGivesNoRows)
{
    // Nothing has been written yet, so neither the file nor its folder exists.
    EXPECT_TRUE (registry->readEntries (registry->ghostFile).empty());

    // Creates a folder at the path of the file itself, so the reader meets something that exists
    // but cannot be read as text.
    ASSERT_TRUE (registry->ghostFile.createDirectory().wasOk());
    EXPECT_TRUE (registry->readEntries (registry->ghostFile).empty());
}

//==============================================================================
TEST_F (GhostRegistryTest, WriteRoundTripsAndKeepsKeyOrderOnOneLine)
{
    // Values that a careless writer would damage: a negative position, a time that needs 13
    // significant digits, a negative pid and a pid of 2^53 + 1. The pid -7 also shows that plain
    // writing and reading do not prune; only updates do.
    const std::vector<OccupancyEntry> rows{
        { "a-1", { 10, -20, 30, 40 }, 1700000000.125, 1699999990.5, OccupancyKind::pinned, 4194305 },
        { "b-2", { 0, 0, 1, 1 }, 1.0, 2.0, OccupancyKind::visible, -7 },
        { "c-3", { 5, 6, 7, 8 }, 3.0, 4.0, OccupancyKind::ghost, 9007199254740993LL },
    };

    ASSERT_TRUE (registry->writeEntries (registry->ghostFile, rows));

    const auto text = registry->ghostFile.loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << text;
    EXPECT_TRUE (text.startsWith ("[{\"owner\": \"a-1\"")) << text;

    // Every object carries exactly these keys, in this order.
    const juce::StringArray keys{ "\"owner\":",     "\"x\":",     "\"y\":",   "\"width\":", "\"height\":",
                                  "\"updatedAt\":", "\"order\":", "\"pid\":", "\"kind\":" };
    // The search position moves past each key found, which is what proves the order. If row 0
    // lacked "pid", the search would take the one of row 1, and the last row would run out of
    // keys: indexOf then gives -1 and the assertion fails.
    int from = 0;

    for (int rowIndex = 0; rowIndex < 3; ++rowIndex)
    {
        for (const auto& key : keys)
        {
            const auto at = text.indexOf (from, key);
            ASSERT_GE (at, from) << key << " of row " << rowIndex << " in " << text;
            from = at + key.length();
        }
    }

    // After the 27 expected keys no other key may follow.
    EXPECT_EQ (text.indexOf (from, "\":"), -1) << text;
    EXPECT_TRUE (text.contains ("\"kind\": \"pinned\"") && text.contains ("\"kind\": \"visible\"") &&
                 text.contains ("\"kind\": \"ghost\""))
        << text;

    const auto back = registry->readEntries (registry->ghostFile);
    // Fatal, since the loop indexes both vectors by the same number.
    ASSERT_EQ (back.size(), rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (back[i].owner, rows[i].owner);
        EXPECT_EQ (back[i].bounds, rows[i].bounds);
        EXPECT_EQ (back[i].updatedAt, rows[i].updatedAt);
        EXPECT_EQ (back[i].order, rows[i].order);
        EXPECT_EQ (back[i].kind, rows[i].kind);
        EXPECT_EQ (back[i].pid, rows[i].pid);
    }

    // Only the file itself is left in the folder.
    EXPECT_EQ (
        registry->ghostFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (GhostRegistryTest, WriteOfNoRowsIsAnEmptyArray)
{
    // An empty list still has to leave valid JSON behind, not an empty file.
    ASSERT_TRUE (registry->writeEntries (registry->visibleFile, {}));
    EXPECT_EQ (registry->visibleFile.loadFileAsString(), "[]");
}

TEST_F (GhostRegistryTest, WriteFailuresReturnFalse)
{
    const std::vector<OccupancyEntry> rows{ entry ("a", { 0, 0, 10, 10 }, now) };

    // The folder cannot be created: a file stands in its place.
    const auto layoutFolder = registry->ghostFile.getParentDirectory();
    // The helper creates the parent of the layout folder and then a plain file under the folder's
    // own name.
    writeText (layoutFolder, "not a folder");
    EXPECT_FALSE (registry->writeEntries (registry->ghostFile, rows));
    // A failed write must leave what stood in its way untouched.
    EXPECT_EQ (layoutFolder.loadFileAsString(), "not a folder");
    // The second half needs a real folder at this path, so the blocking file has to go first.
    ASSERT_TRUE (layoutFolder.deleteFile());

    // The move fails: a folder that is not empty stands in the file's place.
    ASSERT_TRUE (registry->ghostFile.getChildFile ("inside").create().wasOk());
    // The folder is there now and only the last step can fail, because a rename cannot replace a
    // folder that has content.
    EXPECT_FALSE (registry->writeEntries (registry->ghostFile, rows));
    EXPECT_TRUE (registry->ghostFile.isDirectory());
}

//==============================================================================
struct PruneCase
{
    const char* name;
    // Seconds before now; a negative age is a time stamp in the future.
    double age;
    // Used as it stands, except -1000, which the test replaces with the id of a process that has
    // exited.
    juce::int64 pid;
    // Needs both a fresh time stamp and a running process.
    bool keptInGhostFile;
    // A running process is enough here, however old the row is.
    bool keptInVisibleFile;
};

std::ostream& operator<< (std::ostream& os, const PruneCase& c)
{
    return os << c.name;
}

class GhostRegistryPruneCases : public GhostRegistryTest, public ::testing::WithParamInterface<PruneCase>
{
};

// Another copy (with its own owner id) updates both files: its prune decides
// what happens to the row.
TEST_P (GhostRegistryPruneCases, PruneOnTheNextUpdate)
{
    const auto& c = GetParam();
    // The marker puts off the fork until the case runs; the table itself is built before any test
    // starts.
    const auto pid = c.pid == -1000 ? exitedPid() : c.pid;
    // The neighbours are fresh and belong to this running process, so they must survive in each
    // case and keep their order around the row under test.
    const std::vector<OccupancyEntry> rows{ entry ("before", { 0, 0, 10, 10 }, now, OccupancyKind::visible),
                                            entry ("row", { 0, 0, 10, 10 }, now - c.age, OccupancyKind::visible, pid),
                                            entry ("after", { 0, 0, 10, 10 }, now, OccupancyKind::visible) };
    ASSERT_TRUE (registry->writeEntries (registry->ghostFile, rows));
    ASSERT_TRUE (registry->writeEntries (registry->visibleFile, rows));

    // This registry owns none of the rows, so releasing removes nothing on its own account and any
    // row that disappears was pruned.
    auto other = makeRegistry();
    other->releaseFromFile (other->ghostFile, other->ghostLock, false);
    other->releaseFromFile (other->visibleFile, other->visibleLock, true);

    const std::vector<juce::String> kept{ "before", "row", "after" };
    const std::vector<juce::String> dropped{ "before", "after" };
    EXPECT_EQ (ownersOf (registry->readEntries (registry->ghostFile)), c.keptInGhostFile ? kept : dropped);
    EXPECT_EQ (ownersOf (registry->readEntries (registry->visibleFile)), c.keptInVisibleFile ? kept : dropped);
}

// The limit for a fresh row lies between 3.0 and 3.5 seconds. StaleLiveProcessStays, for example,
// is stamped 1699999990 against a clock of 1700000000: too old for the ghost file, but its process
// runs, so the visible file keeps it.
INSTANTIATE_TEST_SUITE_P (
    Table, GhostRegistryPruneCases,
    ::testing::Values (
        // name, age in seconds, pid (-1000: a process that exited), kept in ghost file, kept in visible file
        PruneCase{ "ThreeSecondsIsFresh", 3.0, ownPid(), true, true },
        PruneCase{ "ThreeAndAHalfSecondsIsStale", 3.5, ownPid(), false, true },
        PruneCase{ "StampedInTheFuture", -60.0, ownPid(), true, true },
        // A row left behind by a copy that has gone is dropped at once, whatever its age.
        PruneCase{ "FreshExitedProcessIsGone", 0.0, -1000, false, false },
        PruneCase{ "FreshPidZeroIsGone", 1.0, 0, false, false },
        PruneCase{ "InTheFutureExitedProcessIsGone", -60.0, -1000, false, false },
        PruneCase{ "StalePidZeroIsDead", 10.0, 0, false, false },
        PruneCase{ "StaleNegativePidIsDead", 10.0, -5, false, false },
        PruneCase{ "StaleExitedProcessIsDead", 10.0, -1000, false, false },
        PruneCase{ "StaleLiveProcessStays", 10.0, ownPid(), false, true },
        // No process can have an id beyond pid_t; it must not wrap to -1 ("every process").
        PruneCase{ "StaleImpossiblePidIsDead", 10.0, 4294967295LL, false, false }));

TEST_F (GhostRegistryTest, RemoveDeadVisibleEntriesKeepsOrderAndDropsEveryRowWhoseProcessIsGone)
{
    // Age and kind play no part here, only the process does. "fresh-pid-0" and "last" go although
    // they are recent, because 0 and -1 name no single process, while "alive" stays at four
    // seconds old because its pid is this process.
    std::vector<OccupancyEntry> rows{ entry ("fresh-pid-0", { 0, 0, 1, 1 }, now - 1.0, OccupancyKind::visible, 0),
                                      entry ("dead", { 0, 0, 1, 1 }, now - 4.0, OccupancyKind::visible, 0),
                                      entry ("alive", { 0, 0, 1, 1 }, now - 4.0, OccupancyKind::pinned, ownPid()),
                                      entry ("gone", { 0, 0, 1, 1 }, now - 4.0, OccupancyKind::visible, exitedPid()),
                                      entry ("fresh", { 0, 0, 1, 1 }, now, OccupancyKind::visible, ownPid()),
                                      entry ("last", { 0, 0, 1, 1 }, now, OccupancyKind::visible, -1) };

    // Edits the vector in place and touches no file.
    registry->removeDeadVisibleEntries (rows, now);
    EXPECT_EQ (ownersOf (rows), (std::vector<juce::String>{ "alive", "fresh" }));
}

TEST_F (GhostRegistryTest, StaleRowOfAnotherUsersLiveProcessStays)
{
    // kill() answers EPERM for a live process of another user. Run as root,
    // the check runs in a child that has become "nobody", on this process.
    const std::vector<OccupancyEntry> rows{ entry ("other-user", { 0, 0, 1, 1 }, now - 10.0, OccupancyKind::visible,
                                                   ::geteuid() == 0 ? ownPid() : 1) };

    // Without root rights process 1 serves as the other user's process, and the check can run
    // right here.
    if (::geteuid() != 0)
    {
        auto kept = rows;
        registry->removeDeadVisibleEntries (kept, now);
        EXPECT_EQ (kept.size(), 1u);
        return;
    }

    // Giving up root cannot be undone, so it happens in a child and the later tests keep their
    // rights.
    const auto child = ::fork();

    if (child == 0)
    {
        // The group has to change first: once the user id is given up, the process may no longer
        // change its group.
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (2);

        auto kept = rows;
        // The child reports through its exit code, as a failed expectation in it would not reach
        // the parent. It leaves by _exit so that it neither goes on with the remaining tests nor
        // runs the fixture's destructors, which would release rows in the files.
        registry->removeDeadVisibleEntries (kept, now);
        ::_exit (kept.size() == 1 ? 0 : 1);
    }

    int status = -1;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    // The exit code has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "2: could not become another user; 1: the row was removed";
}

//==============================================================================
TEST_F (GhostRegistryTest, OwnerIdsShareThePrefixAndDiffer)
{
    // Both registries have the same identifier and live in the same process, so neither of these
    // can be what tells their ids apart.
    auto other = makeRegistry();
    const juce::String prefix = juce::String (registryIdentifier) + "-";

    for (const auto* r : { registry.get(), other.get() })
    {
        ASSERT_TRUE (r->ownerId.startsWith (prefix)) << r->ownerId;
        const auto suffix = r->ownerId.substring (prefix.length());
        // 32 lowercase hex digits, which is 128 bits.
        EXPECT_EQ (suffix.length(), 32);
        EXPECT_TRUE (suffix.containsOnly ("0123456789abcdef")) << suffix;
    }

    EXPECT_NE (registry->ownerId, other->ownerId);
}

TEST_F (GhostRegistryTest, FilesLiveInTheLayoutFolderAndNothingIsCreatedAtConstruction)
{
    // Names and places are spelled out instead of being derived from the registry, so a change to
    // any of them fails here.
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("VELMOR")
                            .getChildFile ("GhostLayout");
    EXPECT_EQ (registry->ghostFile, folder.getChildFile ("occupancy.json"));
    EXPECT_EQ (registry->visibleFile, folder.getChildFile ("visible-occupancy-v2.json"));
    EXPECT_EQ (registry->ghostLock.getName(), "VELMOR-Ghost-Occupancy-v1");
    EXPECT_EQ (registry->visibleLock.getName(), "VELMOR-Visible-Occupancy-v2");
    // The fixture has already built a registry, so this holds only if its constructor wrote
    // nothing and the test began without a VELMOR folder.
    EXPECT_FALSE (folder.getParentDirectory().exists());
}

TEST_F (GhostRegistryTest, ReleaseOfMissingFileCreatesTheFolderAndAnEmptyArray)
{
    // There is no row to remove, yet the update still writes its result and creates the folder for
    // it.
    registry->releaseFromFile (registry->visibleFile, registry->visibleLock, true);
    EXPECT_EQ (registry->visibleFile.loadFileAsString(), "[]");
}

TEST_F (GhostRegistryTest, ReleaseRemovesOnlyOwnRowsAndRepairsTheFile)
{
    auto other = makeRegistry();
    // Two rows of this registry around one of another copy, plus a row that the reader refuses for
    // its zero width.
    ASSERT_TRUE (registry->writeEntries (registry->ghostFile, { entry (registry->ownerId, { 0, 0, 10, 10 }, now),
                                                                entry (other->ownerId, { 0, 0, 10, 10 }, now),
                                                                entry ("zero-width", { 0, 0, 0, 10 }, now),
                                                                entry (registry->ownerId, { 5, 5, 10, 10 }, now) }));

    registry->releaseFromFile (registry->ghostFile, registry->ghostLock, false);
    EXPECT_EQ (ownersOf (registry->readEntries (registry->ghostFile)), (std::vector<juce::String>{ other->ownerId }));
    // Looks at the raw text, because readEntries would hide the bad row even if it were still
    // there. It is gone because an update writes back only what it could read.
    EXPECT_FALSE (registry->ghostFile.loadFileAsString().contains ("zero-width"));

    // A file that is not an array becomes a valid one on the next update.
    writeText (registry->ghostFile, R"({"owner": "x"})");
    // An object at the top level reads as no rows, so the update writes an empty array over it.
    registry->releaseFromFile (registry->ghostFile, registry->ghostLock, false);
    EXPECT_EQ (registry->ghostFile.loadFileAsString(), "[]");
}

TEST_F (GhostRegistryTest, DestructionReleasesBothFiles)
{
    auto other = makeRegistry();
    // A claim leaves a row in both files, which is why both are checked at the end.
    registry->claimVisible ({ 0, 0, 100, 100 }, false);
    other->claimVisible ({ 200, 0, 100, 100 }, true);

    // Runs the destructor while the other copy is still alive; from here on the files can be read
    // only through that one.
    registry.reset();

    EXPECT_EQ (ownersOf (other->readEntries (other->ghostFile)), (std::vector<juce::String>{ other->ownerId }));
    EXPECT_EQ (ownersOf (other->readEntries (other->visibleFile)), (std::vector<juce::String>{ other->ownerId }));
}

} // namespace
} // namespace VELMOR
