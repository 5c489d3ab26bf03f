/*
 * Checks that a folder watch reports the names of files changed in its folders. The fixture makes
 * a temporary folder and collects the reported names in a set, so repeated reports of one name
 * count once. Each test asks for the folders to be watched, changes files, and runs the message
 * loop for a moment before it looks at the set.
 */
#include "persistence/SharedFolderWatch.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <set>

namespace VELMOR::test
{
namespace
{

class SharedFolderWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Despite its name, createTempFile only picks an unused path, so the directory is made in
        // the next step.
        folder = juce::File::createTempFile ("watched");
        ASSERT_TRUE (folder.createDirectory());

        watch.onChange = [this] (const juce::File& changedIn, const juce::String& name)
        {
            // Reports for another folder are dropped, so a name in the set also proves that the
            // right folder was given.
            if (changedIn == folder)
                seen.insert (name);
        };
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Writes a file whole, as the program does: a sibling moved over it. */
    void writeWhole (const juce::String& name, const juce::String& text)
    {
        const auto sibling = folder.getChildFile (name + ".tmp-1");
        ASSERT_TRUE (sibling.replaceWithText (text));
        ASSERT_TRUE (sibling.moveFileTo (folder.getChildFile (name)));
    }

    juce::File folder;
    SharedFolderWatch watch;
    std::set<juce::String> seen;
};

TEST_F (SharedFolderWatchTest, ReportsFilesWrittenWholeWrittenInPlaceAndRemoved)
{
    watch.watchFolders ({ folder });

    writeWhole ("occupancy.json", "[]");
    ASSERT_TRUE (folder.getChildFile ("settings.json").replaceWithText ("{}"));
    runMessageLoopFor (100);

    // Only these two names are looked up, so a report about the temporary sibling would not
    // matter.
    EXPECT_EQ (seen.count ("occupancy.json"), 1u);
    EXPECT_EQ (seen.count ("settings.json"), 1u);

    // Emptied so that the removal has to report the name anew.
    seen.clear();
    ASSERT_TRUE (folder.getChildFile ("occupancy.json").deleteFile());
    runMessageLoopFor (100);
    EXPECT_EQ (seen, std::set<juce::String> { "occupancy.json" });
}

TEST_F (SharedFolderWatchTest, AFolderRemovedAndMadeAgainIsWatchedOnceAskedAgain)
{
    watch.watchFolders ({ folder });
    ASSERT_TRUE (folder.deleteRecursively());
    // Lets the watch handle the removal before the folder comes back under the same path.
    runMessageLoopFor (50);

    ASSERT_TRUE (folder.createDirectory());
    // The path is the same, but the directory is a new one, so it has to be asked for again.
    watch.watchFolders ({ folder });
    writeWhole ("global-ghost.json", "{}");
    runMessageLoopFor (100);

    EXPECT_EQ (seen.count ("global-ghost.json"), 1u);
}

TEST_F (SharedFolderWatchTest, AFolderThatDoesNotExistYetIsWatchedOnceItDoes)
{
    const auto later = folder.getChildFile ("GhostLayout");
    // Replaces the fixture's handler, which would drop reports from the subfolder.
    watch.onChange = [this, later] (const juce::File& changedIn, const juce::String& name)
    {
        if (changedIn == later)
            seen.insert (name);
    };

    // Asking for a missing folder must do no harm and must not make the second call skip it as
    // already watched.
    watch.watchFolders ({ later });
    ASSERT_TRUE (later.createDirectory());
    watch.watchFolders ({ later });
    ASSERT_TRUE (later.getChildFile ("occupancy.json").replaceWithText ("[]"));
    runMessageLoopFor (100);

    EXPECT_EQ (seen.count ("occupancy.json"), 1u);
}

} // namespace
} // namespace VELMOR::test
