/*
 * Checks which saves wait for the disk and what happens if that wait fails. The fixture swaps the
 * process-wide sync function of JsonFile for one that records each call, real saves run, and the
 * record is compared with the expected steps. Settings and preferences have to be synced, while
 * the occupancy files and the global ghost file must not be.
 */
#include "engine/GlobalGhostFile.h"
#include "occupancy/GhostRegistry.h"
#include "persistence/CalculatorPreferencesStore.h"
#include "persistence/JsonFile.h"
#include "persistence/SettingsStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

namespace VELMOR
{
namespace
{

/** What each sync was asked for: the path of the descriptor, and whether
    it was a folder.
*/
std::vector<std::pair<juce::String, bool>> syncs;

int recordSync (int descriptor)
{
    char path[PATH_MAX] = {};
    // On Linux this link leads to the open file, so the path can be learned from the descriptor
    // alone.
    const auto link = "/proc/self/fd/" + juce::String (descriptor);
    // readlink adds no terminator and gives -1 on failure, so the length is passed on explicitly
    // and a failure is recorded as an empty path.
    const auto length = ::readlink (link.toRawUTF8(), path, sizeof (path) - 1);
    const juce::File file (juce::String::fromUTF8 (path, length > 0 ? (int) length : 0));
    // Resolved during the call, so a file synced before its rename is recorded under its temporary
    // name.
    syncs.emplace_back (file.getFullPathName(), file.isDirectory());
    return 0;
}

class DurableSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record outlives each test, so it is emptied before the recorder goes in.
        syncs.clear();
        JsonFile::setSyncFunction (recordSync);
    }

    void TearDown() override { JsonFile::setSyncFunction (nullptr); }
};

/** The syncs of a durable save of the file: its new text under a temporary
    name before the rename, then the folder after it.
*/
void expectSyncedSave (const juce::File& file)
{
    // Fatal, because both entries are indexed below.
    ASSERT_EQ (syncs.size(), 2u);
    EXPECT_TRUE (syncs[0].first.startsWith (file.getFullPathName() + ".tmp")) << syncs[0].first;
    EXPECT_FALSE (syncs[0].second);
    EXPECT_EQ (syncs[1].first, file.getParentDirectory().getFullPathName());
    EXPECT_TRUE (syncs[1].second);
    // Lets the next save in the same test be counted from zero.
    syncs.clear();
}

TEST_F (DurableSaveTest, TheUsersDataIsSyncedTheSharedFilesAreNot)
{
    SettingsStore settings ("org.velmor.calculator");
    ASSERT_TRUE (settings.save ({}));
    expectSyncedSave (settings.getFile());

    CalculatorPreferencesStore preferences;
    preferences.save ({});
    expectSyncedSave (preferences.getFile());

    GhostRegistry registry ("org.velmor.calculator");
    registry.claimVisible ({ 0, 0, 420, 620 }, false);
    registry.reflowGhost ({ 0, 0, 210, 310 }, { 0, 0, 1920, 1080 });
    registry.releaseAll();
    GlobalGhostFile::write (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getChildFile ("VELMOR/Core/global-ghost.json"),
                            1.0);

    // Shows that the registry did write; otherwise an empty record would prove nothing.
    EXPECT_TRUE (registry.ghostFile.existsAsFile());
    // The message is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE (syncs.empty()) << syncs.front().first;
}

TEST_F (DurableSaveTest, AFailedSyncIsAFailedSave)
{
    // Replaces the recorder with a sync that fails the way fsync does: -1, with the reason in
    // errno.
    JsonFile::setSyncFunction (
        [] (int)
        {
            errno = EIO;
            return -1;
        });
    const auto target =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VELMOR/Core/x.json");

    EXPECT_FALSE (JsonFile::write (target, juce::var (juce::Array<juce::var>()), JsonFile::Durability::synced));
    EXPECT_FALSE (target.exists()) << "a text not known to be on the disk is never put in place";
    // The temporary file has to be gone too.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // The failing sync is still in place, so success here means that a cached write does not
    // depend on it.
    EXPECT_TRUE (JsonFile::write (target, juce::var (juce::Array<juce::var>()), JsonFile::Durability::cached));
}

} // namespace
} // namespace VELMOR
