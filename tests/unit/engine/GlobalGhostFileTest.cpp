#include "engine/GlobalGhostFile.h"

#include "../persistence/FileWatch.h"
#include "persistence/UserInterProcessLock.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

juce::File ghostFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VELMOR")
        .getChildFile ("Core")
        .getChildFile ("global-ghost.json");
}

void put (const juce::String& text)
{
    ASSERT_TRUE (ghostFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (ghostFile().replaceWithText (text));
}

TEST (GlobalGhostFileTest, WritesTheCommandOnOneLineAndReadsItsStampBack)
{
    ASSERT_TRUE (GlobalGhostFile::write (ghostFile(), 1754380000.125));

    EXPECT_EQ (ghostFile().loadFileAsString(), "{\"command\": \"ghost-all\", \"issuedAt\": 1.754380000125e9}");
    EXPECT_EQ (GlobalGhostFile::readStamp (ghostFile()), 1754380000.125);
    EXPECT_EQ (test::namesIn (ghostFile().getParentDirectory()), "global-ghost.json");
}

TEST (GlobalGhostFileTest, StampIsZeroUnlessIssuedAtIsAFiniteNumber)
{
    const struct
    {
        const char* text;
        double stamp;
    } cases[] = {
        { R"({"command": "ghost-all", "issuedAt": 12.5})", 12.5 },
        { R"({"issuedAt": 5})", 5.0 },
        { R"({"issuedAt": 12345678901234})", 12345678901234.0 },
        { R"({"command": "something else", "issuedAt": 7.25})", 7.25 },
        { R"({"command": "ghost-all"})", 0.0 },
        { R"({"issuedAt": "12.5"})", 0.0 },
        { R"({"issuedAt": true})", 0.0 },
        { R"({"issuedAt": null})", 0.0 },
        { R"({"issuedAt": 1e999})", 0.0 },
        { R"({"issuedAt": -1e999})", 0.0 },
        { R"([{"issuedAt": 12.5}])", 0.0 },
        { R"({"issuedAt": 12.5)", 0.0 },
        { "", 0.0 },
    };

    for (const auto& c : cases)
    {
        put (c.text);
        EXPECT_EQ (GlobalGhostFile::readStamp (ghostFile()), c.stamp) << c.text;
    }
}

TEST (GlobalGhostFileTest, NoRegularFileReadsZeroAndCannotBeWrittenOver)
{
    EXPECT_EQ (GlobalGhostFile::readStamp (ghostFile()), 0.0);

    ASSERT_TRUE (ghostFile().getChildFile ("inside").create().wasOk());
    EXPECT_EQ (GlobalGhostFile::readStamp (ghostFile()), 0.0);
    EXPECT_FALSE (GlobalGhostFile::write (ghostFile(), 12.5));
    EXPECT_EQ (test::namesIn (ghostFile().getParentDirectory()), "global-ghost.json");
}

TEST (GlobalGhostFileTest, IssuingStampsAndWritesWhileHoldingTheLockAndNothingWithoutIt)
{
    ASSERT_EQ (GlobalGhostFile::defaultFile(), ghostFile());
    UserInterProcessLock lock (GlobalGhostFile::lockName);
    bool heldWhileStamping = false;

    const auto clockCheckingTheLock = [&]
    {
        UserInterProcessLock other (GlobalGhostFile::lockName);
        heldWhileStamping = ! other.enter (0);
        return 1754380000.125;
    };

    const auto issued = GlobalGhostFile::issue (ghostFile(), lock, clockCheckingTheLock);

    EXPECT_TRUE (heldWhileStamping);
    EXPECT_TRUE (issued.locked);
    EXPECT_TRUE (issued.written);
    EXPECT_EQ (issued.issuedAt, 1754380000.125);
    EXPECT_EQ (GlobalGhostFile::readStamp (ghostFile()), 1754380000.125);
    UserInterProcessLock other (GlobalGhostFile::lockName);
    EXPECT_TRUE (other.enter (0)) << "the lock is left again";
    other.exit();

    // The lock's folder cannot be made: the clock is not read, nothing is written.
    ASSERT_TRUE (UserInterProcessLock::getDefaultLockFolder().deleteRecursively());
    ASSERT_TRUE (UserInterProcessLock::getDefaultLockFolder().create().wasOk());
    bool stamped = false;
    const auto recordingClock = [&]
    {
        stamped = true;
        return 1754390000.0;
    };

    const auto refused = GlobalGhostFile::issue (ghostFile(), lock, recordingClock);
    EXPECT_FALSE (refused.locked);
    EXPECT_FALSE (refused.written);
    EXPECT_FALSE (stamped);
    EXPECT_EQ (GlobalGhostFile::readStamp (ghostFile()), 1754380000.125);
}

TEST (GlobalGhostFileTest, EveryCommandIsStampedAfterTheLastOneEvenWhenTheClockWentBack)
{
    UserInterProcessLock lock (GlobalGhostFile::lockName);
    const auto issueAt = [&] (double clock)
    { return GlobalGhostFile::issue (ghostFile(), lock, [clock] { return clock; }); };

    ASSERT_TRUE (issueAt (1754380000.125).written);

    // The clock was stepped back two minutes: the stamp still comes after the last one.
    const auto back = issueAt (1754379880.0);
    ASSERT_TRUE (back.written);
    EXPECT_GT (back.issuedAt, 1754380000.125 + 1.0e-6);
    EXPECT_LT (back.issuedAt, 1754380000.125 + 0.01);
    EXPECT_EQ (GlobalGhostFile::readStamp (ghostFile()), back.issuedAt);

    // A clock ahead of the last stamp stamps with its own time; the file keeps its two keys.
    EXPECT_EQ (issueAt (1754380100.5).issuedAt, 1754380100.5);
    EXPECT_EQ (ghostFile().loadFileAsString(), "{\"command\": \"ghost-all\", \"issuedAt\": 1.7543801005e9}");
}

} // namespace
} // namespace VELMOR
