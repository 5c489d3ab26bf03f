/*
 * Reduces the arguments to one request on construction, then carries it out in execute() and
 * returns an exit status. Parsing neither prints nor touches files; that is left to execute(),
 * which writes its messages to the streams it is given. The caller has to look at getRequest()
 * first, because starting the application is not done here.
 */
#include "app/CommandLine.h"

#include "engine/GlobalGhostFile.h"
#include "occupancy/GhostRegistry.h"
#include "persistence/UserInterProcessLock.h"

#include <ostream>

namespace VELMOR
{
namespace
{

constexpr const char* programName = "velmor-calculator";

juce::StringArray argumentsAfterName (int argc, const char* const* argv)
{
    juce::StringArray arguments;

    // Starts at 1 to leave out the program's name; with an argc of 0 or 1 the list is empty.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return arguments;
}

// Success is silent. On failure the message names the file, and adds the lock's path only when the
// lock was not taken.
int issueGlobalGhostCommand (std::ostream& err)
{
    const auto file = GlobalGhostFile::defaultFile();
    UserInterProcessLock lock (GlobalGhostFile::lockName);

    const auto issued = GlobalGhostFile::issue (file, lock, GhostRegistry::systemWallClock);

    if (issued.written)
        return CommandLine::success;

    err << programName << ": --ghost-all: cannot write " << file.getFullPathName();

    if (! issued.locked)
        err << ": cannot take the lock " << lock.getLockFile().getFullPathName();

    err << std::endl;
    return CommandLine::failure;
}

} // namespace

CommandLine::CommandLine (const juce::StringArray& arguments)
{
    // Flags are collected first and weighed after the loop, so their order does not matter and a
    // bad argument after a good one still counts: "--help x" is refused because of x.
    bool help = false, version = false, ghost = false;

    for (const auto& argument : arguments)
    {
        if (argument == "--help" || argument == "-h")
            help = true;
        else if (argument == "--version")
            version = true;
        else if (argument == "--ghost-all")
            ghost = true;
        else
        {
            request = Request::refuse;
            refusedArgument = argument;
            return;
        }
    }

    if (help)
        request = Request::showHelp;
    else if (version)
        request = Request::showVersion;
    else if (ghost)
        request = Request::ghostAll;
}

CommandLine::CommandLine (int argc, const char* const* argv)
    : CommandLine (argumentsAfterName (argc, argv))
{
}

int CommandLine::execute (std::ostream& out, std::ostream& err) const
{
    switch (request)
    {
        case Request::showHelp:
            out << usage() << std::flush;
            return success;

        case Request::showVersion:
            out << versionLine() << std::endl;
            return success;

        case Request::ghostAll:
            return issueGlobalGhostCommand (err);

        case Request::refuse:
        {
            // A leading dash picks the wording: "-x" is an unknown option, "x" an unexpected
            // argument.
            const auto* what = refusedArgument.startsWithChar ('-') ? "unknown option" : "unexpected argument";
            err << programName << ": " << what << " '" << refusedArgument << "'; try '" << programName << " --help'"
                << std::endl;
            return usageError;
        }

        // Nothing is done for this request, and the status returned below is success.
        case Request::startApplication:
            break;
    }

    return success;
}

// The option list and exit statuses repeat by hand what the constructor and the status constants
// define, so change them together.
juce::String CommandLine::usage()
{
    return "Usage: velmor-calculator [OPTION]\n"
           "A calculator that ghosts into a small frame when the pointer leaves it.\n"
           "With no option, opens a calculator window; several copies may run at once.\n"
           "\n"
           "Options:\n"
           "      --ghost-all  ghost every running copy of this user (as Ctrl+Shift+G\n"
           "                   does in a copy) and exit\n"
           "  -h, --help       print this help and exit\n"
           "      --version    print the version and exit\n"
           "\n"
           "Exit status: 0 on success, 1 when --ghost-all cannot write its file,\n"
           "2 for an unknown option. See velmor-calculator(1) for the keys and files.\n";
}

juce::String CommandLine::versionLine()
{
    return juce::String (programName) + " " + JUCE_APPLICATION_VERSION_STRING;
}

} // namespace VELMOR
