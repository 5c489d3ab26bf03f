/*
 * Redirects HOME to a newly made folder on construction, and on destruction puts the old value
 * back before deleting the folder.
 */
#include "TemporaryHome.h"

#include <cstdlib>

namespace VELMOR::test
{

TemporaryHome::TemporaryHome()
{
    // An unset HOME is told apart from an empty one, so that the destructor can unset it again.
    if (const char* existing = std::getenv ("HOME"))
    {
        previousHome = existing;
        hadPreviousHome = true;
    }

    // mkdtemp writes the final name into this array, so it has to be writable.
    char pattern[] = "/tmp/velmor-home-XXXXXX";
    if (const char* made = ::mkdtemp (pattern))
        home = juce::File (made);

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
}

TemporaryHome::~TemporaryHome()
{
    if (hadPreviousHome)
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    // Only a folder with the constructor's own prefix is deleted.
    if (home.getFullPathName().startsWith ("/tmp/velmor-home-"))
    {
        // A test may have made parts of its home unreadable; restore access first.
        juce::ChildProcess chmod;
        if (chmod.start (juce::StringArray{ "chmod", "-R", "u+rwx", home.getFullPathName() }))
            chmod.waitForProcessToFinish (10000);
        home.deleteRecursively();
    }
}

juce::File TemporaryHome::applicationData() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

} // namespace VELMOR::test
