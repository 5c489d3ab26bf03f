/*
 * Checks that HeldJsonFile::refresh rewrites a JSON file in place without causing the events other
 * copies listen for, and that it refuses when it cannot. Files are created with JsonFile::write,
 * refreshed through the held object and read back from disk. A FolderWatch has to start after the
 * first write, or that write would count as heard. The second test keeps one held object while the
 * file at its path appears, is replaced, is deleted and turns into something else.
 */
#include "persistence/HeldJsonFile.h"
#include "persistence/JsonFile.h"

#include "FileWatch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace VELMOR
{
namespace
{

using test::FolderWatch;

juce::File folder()
{
    auto result = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("held");
    result.createDirectory();
    return result;
}

// The var takes over the released object, which is reference counted. The digits of the time
// decide the length of the text: 1797373625.5 gives two characters fewer than 1797373624.757.
juce::var rows (const juce::String& owner, double time)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("owner", owner);
    object->setProperty ("updatedAt", time);
    return juce::Array<juce::var>{ juce::var (object.release()) };
}

TEST (HeldJsonFileTest, RefreshGoesOverTheSameFileUnheardAndReadsBackAsWritten)
{
    const auto file = folder().getChildFile ("rows.json");
    ASSERT_TRUE (JsonFile::write (file, rows ("copy", 1797373624.757)));
    const auto inode = file.getFileIdentifier();
    const auto length = file.getSize();

    HeldJsonFile held (file);
    FolderWatch watch (folder());

    // Shorter text (a time with fewer digits) keeps the file's length with
    // spaces; the next refresh may use that length again.
    for (const auto time : { 1797373625.5, 1797373626.758 })
    {
        ASSERT_TRUE (held.refresh (rows ("copy", time)));
        // A write through a temporary file and a rename would give the path another identifier.
        EXPECT_EQ (file.getFileIdentifier(), inode);
        EXPECT_EQ (file.getSize(), length);
        // Vars holding objects compare by identity in JUCE, so the contents are compared as text.
        EXPECT_EQ (juce::JSON::toString (JsonFile::read (file), true), juce::JSON::toString (rows ("copy", time), true));
    }

    EXPECT_FALSE (watch.heardSomething()) << "a refresh woke the other copies";

    // Longer text takes the room the file has; more needs a new file:
    // refused, the file unchanged.
    ASSERT_TRUE (held.refresh (rows ("copy", 1797373627.7585)));
    // 1797373627.7585 has one character more than the time first written, hence one byte more.
    EXPECT_EQ (file.getSize(), length + 1);
    EXPECT_FALSE (watch.heardSomething());

    const auto before = file.loadFileAsString();
    EXPECT_FALSE (held.refresh (rows (juce::String::repeatedString ("copy", 2000), 1797373628.0)));
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST (HeldJsonFileTest, FollowsTheFileAtItsPathAndRefusesWhatIsNoRegularFile)
{
    const auto file = folder().getChildFile ("replaced.json");
    HeldJsonFile held (file);
    EXPECT_FALSE (held.refresh (rows ("copy", 1.0))) << "no file yet";

    ASSERT_TRUE (JsonFile::write (file, rows ("copy", 1797373624.757)));
    ASSERT_TRUE (held.refresh (rows ("copy", 1797373625.757)));

    // Another copy moves a new file into place: the refresh goes to it, not to
    // the file no longer named.
    ASSERT_TRUE (JsonFile::write (file, rows ("copy", 1797373626.757)));
    ASSERT_TRUE (held.refresh (rows ("copy", 1797373627.757)));
    EXPECT_EQ (JsonFile::read (file)[0]["updatedAt"], juce::var (1797373627.757));

    ASSERT_TRUE (file.deleteFile());
    // A refresh must not bring back a file that was deleted.
    EXPECT_FALSE (held.refresh (rows ("copy", 1797373628.757)));
    EXPECT_FALSE (file.exists());

    // Opening a pipe for writing normally waits for a reader, so a refresh that waited would hang
    // here.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (held.refresh (rows ("copy", 1797373629.757)));

    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (folder().getChildFile ("elsewhere.json").replaceWithText ("[]                                        "));
    ASSERT_TRUE (folder().getChildFile ("elsewhere.json").createSymbolicLink (file, true));
    EXPECT_FALSE (held.refresh (rows ("copy", 1797373630.757))) << "a link is not followed";
    EXPECT_EQ (folder().getChildFile ("elsewhere.json").loadFileAsString().trim(), "[]");
}

} // namespace
} // namespace VELMOR
