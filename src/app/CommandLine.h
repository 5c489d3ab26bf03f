#pragma once

#include <juce_core/juce_core.h>

#include <iosfwd>

namespace VELMOR
{

/** The program's command line, read in main before anything else starts.

    With no argument the calculator starts. Otherwise every argument must be
    one of the options below, or the command line is refused as a whole; of
    several known options, --help wins over --version, which wins over
    --ghost-all. None of them needs a display, a window or a message loop.
*/
class CommandLine final
{
public:
    /** What a command line asks for. */
    enum class Request
    {
        startApplication,
        showHelp,
        showVersion,
        ghostAll,
        refuse
    };

    /** Exit statuses of the program. */
    static constexpr int success = 0;
    static constexpr int failure = 1;
    static constexpr int usageError = 2;

    /** Reads the arguments that follow the program's name. */
    explicit CommandLine (const juce::StringArray& arguments);

    /** Reads main's arguments; argv[0], the program's name, is skipped. */
    CommandLine (int argc, const char* const* argv);

    /** What the command line asks for. */
    Request getRequest() const noexcept { return request; }

    /** The first argument that is not an option of the program; empty unless
        the request is refuse.
    */
    const juce::String& getRefusedArgument() const noexcept { return refusedArgument; }

    /** Carries out every request but startApplication and returns the exit
        status: the usage or the version on out (0); for --ghost-all, the
        global ghost command written as a running copy writes it (0), or one
        line on err when it could not be written (1); for a refused command
        line, one line on err naming the argument and pointing at --help (2).
    */
    int execute (std::ostream& out, std::ostream& err) const;

    /** The text --help prints, starting with "Usage: velmor-calculator". */
    static juce::String usage();

    /** The text --version prints: the program's name and the project's version. */
    static juce::String versionLine();

private:
    Request request = Request::startApplication;
    juce::String refusedArgument;
};

} // namespace VELMOR
