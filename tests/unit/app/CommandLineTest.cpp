/*
 * Tests the command line in two stages: how arguments become one request, and what carrying out
 * that request prints, returns and writes. The parsing tests work through a table and through the
 * arguments of main. The others run requests with string streams in place of the standard ones.
 * The tests of --ghost-all also look at the stamp file and its lock in the user's folders, which
 * is why they rely on a home of their own.
 */
#include "app/CommandLine.h"

#include "engine/GlobalGhostFile.h"
#include "persistence/UserInterProcessLock.h"

#include <gtest/gtest.h>

#include <sstream>

namespace VELMOR
{
namespace
{

using Request = CommandLine::Request;

// The rows cover three rules. Among known options help wins over version, and version over
// --ghost-all, whatever their order. One unknown argument refuses the whole line, even next to
// --help, and the first one is reported: "--ghost-all -x --also" names "-x". Options have to match
// exactly, so other capitals, shortened names and "--help=yes" are refused.
TEST (CommandLineTest, ReadsEachArgumentAsAKnownOptionOrRefusesTheWholeLine)
{
    const struct
    {
        juce::StringArray arguments;
        Request request;
        // Empty for an accepted line, but also for a refused empty argument, so the request has to
        // be checked as well.
        const char* refused;
    } cases[] = {
        { {}, Request::startApplication, "" },
        { { "--help" }, Request::showHelp, "" },
        { { "-h" }, Request::showHelp, "" },
        { { "--version" }, Request::showVersion, "" },
        { { "--ghost-all" }, Request::ghostAll, "" },
        { { "--ghost-all", "--ghost-all" }, Request::ghostAll, "" },
        { { "--ghost-all", "--version" }, Request::showVersion, "" },
        { { "--version", "-h", "--ghost-all" }, Request::showHelp, "" },
        { { "--bogus" }, Request::refuse, "--bogus" },
        { { "--help", "--bogus" }, Request::refuse, "--bogus" },
        { { "--ghost-all", "-x", "--also" }, Request::refuse, "-x" },
        { { "--HELP" }, Request::refuse, "--HELP" },
        { { "-H" }, Request::refuse, "-H" },
        { { "-hh" }, Request::refuse, "-hh" },
        { { "--vers" }, Request::refuse, "--vers" },
        { { "--help=yes" }, Request::refuse, "--help=yes" },
        { { "-" }, Request::refuse, "-" },
        { { "--" }, Request::refuse, "--" },
        { { "" }, Request::refuse, "" },
        { { "notes.txt" }, Request::refuse, "notes.txt" },
        { { "--ghost-all", "ghost-all" }, Request::refuse, "ghost-all" },
    };

    for (const auto& c : cases)
    {
        // The quotes make an empty argument list visible in a failure message.
        SCOPED_TRACE (c.arguments.joinIntoString (" ").quoted().toStdString());
        const CommandLine commandLine (c.arguments);
        EXPECT_EQ (commandLine.getRequest(), c.request);
        EXPECT_EQ (commandLine.getRefusedArgument(), juce::String (c.refused));
    }
}

// The constructor that takes main's count and array has to leave out the first entry; read as an
// argument, the program's name would refuse every line.
TEST (CommandLineTest, SkipsTheProgramNameOfMainsArguments)
{
    const char* const onlyName[] = { "velmor-calculator" };
    EXPECT_EQ (CommandLine (1, onlyName).getRequest(), Request::startApplication);

    const char* const withOption[] = { "/usr/bin/velmor-calculator", "--ghost-all" };
    EXPECT_EQ (CommandLine (2, withOption).getRequest(), Request::ghostAll);

    // The escapes are the UTF-8 bytes of an accented e. The refused argument has to be decoded as
    // UTF-8, or the error message would show garbled characters.
    const char* const nonAscii[] = { "velmor-calculator", "--r\xc3\xa9sum\xc3\xa9" };
    const CommandLine refused (2, nonAscii);
    EXPECT_EQ (refused.getRequest(), Request::refuse);
    EXPECT_EQ (refused.getRefusedArgument(), juce::String::fromUTF8 ("--r\xc3\xa9sum\xc3\xa9"));
}

// What a run leaves behind: its exit status and the text on both streams.
struct Outcome
{
    int status;
    std::string out, err;
};

// Parses and runs in one step, catching the output in strings so that tests can compare it
// exactly.
Outcome execute (const juce::StringArray& arguments)
{
    std::ostringstream out, err;
    const auto status = CommandLine (arguments).execute (out, err);
    return { status, out.str(), err.str() };
}

TEST (CommandLineTest, HelpAndVersionPrintOnStandardOutput)
{
    const auto help = execute ({ "-h" });
    EXPECT_EQ (help.status, 0);
    EXPECT_EQ (help.err, "");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the help begins with the usage line.
    EXPECT_EQ (help.out.rfind ("Usage: velmor-calculator [OPTION]\n", 0), 0u) << help.out;
    for (const auto* option : { "--ghost-all", "--help", "--version" })
        EXPECT_NE (help.out.find (option), std::string::npos) << option;

    const auto version = execute ({ "--version" });
    EXPECT_EQ (version.status, 0);
    EXPECT_EQ (version.err, "");
    // The version macro is a string literal, which the compiler joins with its neighbours.
    EXPECT_EQ (version.out, "velmor-calculator " JUCE_APPLICATION_VERSION_STRING "\n");
}

TEST (CommandLineTest, ARefusedLineNamesTheArgumentOnOneLineOfStandardError)
{
    // The valid --ghost-all comes first, to show that it is not carried out before the rest of the
    // line has been read.
    const auto option = execute ({ "--ghost-all", "--bogus" });
    // A refused line ends with 2, while a command that was understood but failed ends with 1, as
    // the last test shows.
    EXPECT_EQ (option.status, 2);
    EXPECT_EQ (option.out, "");
    EXPECT_EQ (option.err, "velmor-calculator: unknown option '--bogus'; try 'velmor-calculator --help'\n");

    // Without a leading dash the message speaks of an unexpected argument and not of an unknown
    // option.
    const auto operand = execute ({ "notes.txt" });
    EXPECT_EQ (operand.status, 2);
    EXPECT_EQ (operand.err, "velmor-calculator: unexpected argument 'notes.txt'; try 'velmor-calculator --help'\n");

    EXPECT_FALSE (GlobalGhostFile::defaultFile().exists()) << "a refused --ghost-all issues nothing";
}

TEST (CommandLineTest, GhostAllWritesANewerStampSilently)
{
    const auto file = GlobalGhostFile::defaultFile();
    // An old stamp of 5 seconds, so that the command has to replace an existing file and its new
    // value is easy to tell from the old one.
    ASSERT_TRUE (GlobalGhostFile::write (file, 5.0));
    // Milliseconds divided by 1000, as stamps are in seconds. Together with the time taken after
    // the run this encloses the stamp expected from the command.
    const auto before = static_cast<double> (juce::Time::currentTimeMillis()) / 1000.0;

    const auto outcome = execute ({ "--ghost-all" });

    EXPECT_EQ (outcome.status, 0);
    EXPECT_EQ (outcome.out, "");
    EXPECT_EQ (outcome.err, "");
    const auto stamp = GlobalGhostFile::readStamp (file);
    EXPECT_GE (stamp, before);
    EXPECT_LE (stamp, static_cast<double> (juce::Time::currentTimeMillis()) / 1000.0);
    // Spelled out so that a change of the lock's name does not go unnoticed here.
    EXPECT_STREQ (GlobalGhostFile::lockName, "VELMOR-Global-Ghost-v1");
    // The lock's file remains after the command, which shows that the lock was taken.
    EXPECT_TRUE (UserInterProcessLock::getDefaultLockFolder().getChildFile (GlobalGhostFile::lockName).existsAsFile())
        << "the file is written under the global ghost lock";
}

TEST (CommandLineTest, GhostAllFailsWithOneLineWhenTheFileOrItsLockCannotBeWritten)
{
    const auto file = GlobalGhostFile::defaultFile();
    const auto lockFolder = UserInterProcessLock::getDefaultLockFolder();

    // A folder with something in it where the file belongs.
    ASSERT_TRUE (file.getChildFile ("inside").create().wasOk());
    auto outcome = execute ({ "--ghost-all" });
    // The arguments were valid, so the status is 1 and the message names the path that could not
    // be written.
    EXPECT_EQ (outcome.status, 1);
    EXPECT_EQ (outcome.out, "");
    EXPECT_EQ (outcome.err,
               "velmor-calculator: --ghost-all: cannot write " + file.getFullPathName().toStdString() + "\n");
    // Clears the way for the second half, so that only the lock can make it fail and the last
    // check starts without a file.
    ASSERT_TRUE (file.deleteRecursively());

    // A file where the lock's folder belongs.
    ASSERT_TRUE (lockFolder.deleteRecursively());
    // With a plain file at the folder's path, the lock's file cannot be created inside it.
    ASSERT_TRUE (lockFolder.create().wasOk());
    outcome = execute ({ "--ghost-all" });
    EXPECT_EQ (outcome.status, 1);
    // The same message as before with the reason added, so a lock problem can be told from a file
    // problem.
    EXPECT_EQ (outcome.err, "velmor-calculator: --ghost-all: cannot write " + file.getFullPathName().toStdString() +
                                ": cannot take the lock " +
                                lockFolder.getChildFile (GlobalGhostFile::lockName).getFullPathName().toStdString() +
                                "\n");
    EXPECT_FALSE (file.exists()) << "nothing is written without the lock";
}

} // namespace
} // namespace VELMOR
