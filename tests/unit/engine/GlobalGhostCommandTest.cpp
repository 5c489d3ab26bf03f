#include "engine/GlobalGhostCommand.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

struct GlobalGhostCommandTest : ::testing::Test
{
    juce::File file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("VELMOR")
                          .getChildFile ("Core")
                          .getChildFile ("global-ghost.json");
    double wall = 1754380000.0;

    GlobalGhostCommand makeCommand()
    {
        return GlobalGhostCommand ([this] { return wall; }, file);
    }
};

TEST_F (GlobalGhostCommandTest, ACopyObeysOnlyCommandsNewerThanItsStartAndItsOwn)
{
    ASSERT_TRUE (GlobalGhostFile::write (file, wall - 60.0));

    int obeyed = 0;
    const auto obey = [&obeyed]
    {
        ++obeyed;
        return true;
    };

    auto copy = makeCommand();
    copy.ignoreEarlierCommands();
    EXPECT_FALSE (copy.poll (0.0, obey)) << "issued before it started";

    auto other = makeCommand();
    other.give (0.0);
    EXPECT_FALSE (other.isOwed());
    EXPECT_FALSE (other.poll (10.0, obey)) << "its own command";
    EXPECT_EQ (obeyed, 0);

    // Obeyed under the file's lock: the next copy waits its turn.
    auto next = makeCommand();
    EXPECT_TRUE (copy.poll (10.0,
                            [&]
                            {
                                EXPECT_FALSE (next.poll (10.0, obey));
                                EXPECT_TRUE (next.isPollWanted());
                                return obey();
                            }));
    EXPECT_EQ (obeyed, 1);
    EXPECT_TRUE (next.poll (20.0, obey));
    EXPECT_FALSE (copy.poll (20.0, obey)) << "obeyed once";
    EXPECT_EQ (obeyed, 2);
}

TEST_F (GlobalGhostCommandTest, ACommandGivenWhileTheLockIsBusyIsOwedForAMomentOnly)
{
    auto command = makeCommand();
    UserInterProcessLock holder{ GlobalGhostFile::lockName };
    ASSERT_TRUE (holder.enter (0));

    command.give (1000.0);
    EXPECT_TRUE (command.isOwed());
    EXPECT_FALSE (command.poll (1000.0, [] { return true; }));
    EXPECT_TRUE (command.isPollWanted()) << "a busy lock asks for another poll";

    command.retry (1500.0);
    EXPECT_TRUE (command.isOwed());

    holder.exit();
    command.retry (1600.0);
    EXPECT_FALSE (command.isOwed());
    EXPECT_EQ (GlobalGhostFile::readStamp (file), wall);

    // Given again while busy, and not written within the retry time: dropped.
    wall += 10.0;
    ASSERT_TRUE (holder.enter (0));
    command.give (5000.0);
    command.retry (5000.0 + GlobalGhostCommand::retryTime + 1.0);
    EXPECT_FALSE (command.isOwed());
    holder.exit();
    EXPECT_EQ (GlobalGhostFile::readStamp (file), wall - 10.0);
}

TEST_F (GlobalGhostCommandTest, TheFileIsPolledWhenItChangesOrItsIntervalIsUp)
{
    auto command = makeCommand();
    command.poll (0.0, [] { return true; });

    EXPECT_FALSE (command.isPollDue (500.0, false));
    EXPECT_TRUE (command.isPollDue (GlobalGhostCommand::pollInterval, false));
    EXPECT_FALSE (command.isPollDue (GlobalGhostCommand::pollInterval, true)) << "changes are reported";
    EXPECT_TRUE (command.isPollDue (GlobalGhostCommand::reportedFileCheckInterval, true));

    command.fileChanged();
    EXPECT_TRUE (command.isPollDue (1.0, true));
}

} // namespace
} // namespace VELMOR
