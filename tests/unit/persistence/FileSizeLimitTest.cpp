#include "engine/GlobalGhostFile.h"
#include "occupancy/GhostRegistry.h"
#include "persistence/CalculatorPreferencesStore.h"
#include "persistence/JsonFile.h"
#include "persistence/SettingsStore.h"

#include "FileWatch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VELMOR
{
namespace
{

constexpr auto identifier = "org.velmor.calculator";

/** The child's exit status when the write reported success. */
constexpr int reportedSuccess = 10;

/** Runs the write in a child process whose files may not grow beyond 16
    bytes, as on a full disk or an exhausted quota (SIGXFSZ ignored, so the
    write fails with EFBIG instead of killing the process). Returns the child's
    exit status: reportedSuccess when the write said it succeeded, 0 otherwise.
*/
int exitStatusUnderSizeLimit (const std::function<bool()>& write)
{
    const auto child = ::fork();

    if (child == 0)
    {
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit{ 16, 16 };

        if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
            ::_exit (2);

        ::_exit (write() ? reportedSuccess : 0);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

struct Kind
{
    const char* name;
    std::function<juce::File()> file;

    /** Writes a new content (longer than 16 bytes); returns what the writer
        reported, or false for a writer that reports nothing.
    */
    std::function<bool()> write;
};

juce::File configFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VELMOR");
}

const Kind kinds[] = {
    { "settings", [] { return SettingsStore (identifier).getFile(); },
      []
      {
          SettingsStore (identifier).save ({});
          return false;
      } },
    { "preferences", [] { return CalculatorPreferencesStore().getFile(); },
      []
      {
          CalculatorPreferencesStore().save ({ false, "123456789" });
          return false;
      } },
    { "ghost occupancy", [] { return GhostRegistry::getLayoutFolder().getChildFile ("occupancy.json"); },
      []
      {
          auto* registry = new GhostRegistry (identifier); // never destroyed: the child ends with _exit
          return registry->writeEntries (registry->ghostFile,
                                         { registry->makeOwnEntry ({ 0, 0, 50, 50 }, 1.0, OccupancyKind::ghost) });
      } },
    { "visible occupancy", [] { return GhostRegistry::getLayoutFolder().getChildFile ("visible-occupancy-v2.json"); },
      []
      {
          auto* registry = new GhostRegistry (identifier);
          return registry->writeEntries (registry->visibleFile,
                                         { registry->makeOwnEntry ({ 0, 0, 50, 50 }, 1.0, OccupancyKind::visible) });
      } },
    { "global ghost", [] { return configFolder().getChildFile ("Core").getChildFile ("global-ghost.json"); },
      []
      {
          return GlobalGhostFile::write (configFolder().getChildFile ("Core").getChildFile ("global-ghost.json"),
                                         1754380000.125);
      } },
};

TEST (FileSizeLimitTest, FailedWritesReportFalseKeepThePreviousFileAndLeaveNoTemporary)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        const auto file = kind.file();
        const juce::String previous = "{\"previous\": \"content that must survive\"}";
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (previous));
        const auto namesBefore = test::namesIn (file.getParentDirectory());

        EXPECT_EQ (exitStatusUnderSizeLimit (kind.write), 0);

        EXPECT_EQ (file.loadFileAsString(), previous);
        EXPECT_EQ (test::namesIn (file.getParentDirectory()), namesBefore);
    }
}

TEST (FileSizeLimitTest, WritesWithinTheLimitSucceed)
{
    // The same child, with a limit the text fits in, shows that the failure
    // above comes from the limit alone.
    const auto file = configFolder().getChildFile ("small.json");

    const auto status = exitStatusUnderSizeLimit (
        [&] { return JsonFile::write (file, juce::var (juce::Array<juce::var>()), file.getSiblingFile ("t")); });

    EXPECT_EQ (status, reportedSuccess);
    EXPECT_EQ (file.loadFileAsString(), "[]");
}

} // namespace
} // namespace VELMOR
