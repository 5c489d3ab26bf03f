#include "occupancy/GhostRegistry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace VELMOR
{
namespace
{

/** One running copy of the registry tool. Whatever happens in the test, the
    process is ended and reaped when this goes away.
*/
class Tool final
{
public:
    explicit Tool (juce::StringArray arguments)
    {
        arguments.insert (0, VELMOR_REGISTRY_TOOL);
        started = process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    }

    ~Tool()
    {
        if (started && ! process.waitForProcessToFinish (0))
        {
            process.kill();
            process.waitForProcessToFinish (5000);
        }
    }

    bool isStarted() const noexcept { return started; }

    /** Waits for the process to end; false if it is still running after the time-out. */
    bool finish (int timeOutMillisecs) { return process.waitForProcessToFinish (timeOutMillisecs); }

    /** Ends the process with SIGKILL and reaps it, so its id no longer names a process. */
    bool killNow() { return process.kill() && process.waitForProcessToFinish (5000); }

    juce::uint32 exitCode() { return process.getExitCode(); }

    juce::String output() { return process.readAllProcessOutput(); }

private:
    juce::ChildProcess process;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (Tool)
};

double wallClock()
{
    return static_cast<double> (juce::Time::currentTimeMillis()) / 1000.0;
}

juce::File signalFolder (const juce::String& name)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("signals").getChildFile (name);
    folder.createDirectory();
    return folder;
}

bool waitForFiles (const juce::Array<juce::File>& files, int timeOutMillisecs)
{
    const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + timeOutMillisecs;

    for (;;)
    {
        if (std::all_of (files.begin(), files.end(), [] (const juce::File& f) { return f.existsAsFile(); }))
            return true;

        if (juce::Time::getMillisecondCounterHiRes() > giveUpAt)
            return false;

        juce::Thread::sleep (5);
    }
}

/** The whole content of a file as one open file sees it, or an empty string.
    (juce::File::loadFileAsString takes the length from the path, so a file
    replaced while it is being read would come back cut short.)
*/
juce::String readWhole (const juce::File& file)
{
    const auto handle = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (handle < 0)
        return {};

    juce::MemoryBlock content;
    char buffer[4096];

    for (;;)
    {
        const auto count = ::read (handle, buffer, sizeof (buffer));

        if (count <= 0)
            break;

        content.append (buffer, static_cast<size_t> (count));
    }

    ::close (handle);
    return content.toString();
}

/** Creates the stop file and expects every tool to end cleanly. */
void stopAll (const juce::File& stop, std::vector<std::unique_ptr<Tool>>& tools)
{
    ASSERT_TRUE (stop.create().wasOk());

    for (auto& tool : tools)
    {
        ASSERT_TRUE (tool->finish (10000)) << "a copy did not stop";
        EXPECT_EQ (tool->exitCode(), 0u) << tool->output();
    }
}

juce::File ghostFile()
{
    return GhostRegistry::getLayoutFolder().getChildFile ("occupancy.json");
}

juce::File visibleFile()
{
    return GhostRegistry::getLayoutFolder().getChildFile ("visible-occupancy-v2.json");
}

/** The rows of a file, read as any copy reads them. */
std::vector<OccupancyEntry> rowsOf (const juce::File& file)
{
    const GhostRegistry reader ("reader", [] { return 0.0; });
    return reader.readEntries (file);
}

const OccupancyEntry* findRow (const std::vector<OccupancyEntry>& rows, const juce::String& ownerPrefix)
{
    for (const auto& row : rows)
        if (row.owner.startsWith (ownerPrefix))
            return &row;

    return nullptr;
}

//==============================================================================
TEST (RegistryProcessesTest, OfCopiesHoverClaimingAtOnceExactlyOneSucceeds)
{
    constexpr int copies = 6;

    for (int round = 0; round < 3; ++round)
    {
        const auto folder = signalFolder ("hover-" + juce::String (round));
        const auto stop = folder.getChildFile ("stop");
        const auto startAt = wallClock() + 0.7;
        juce::Array<juce::File> reports;
        std::vector<std::unique_ptr<Tool>> tools;

        for (int i = 0; i < copies; ++i)
        {
            reports.add (folder.getChildFile ("copy-" + juce::String (i)));
            tools.push_back (std::make_unique<Tool> (
                juce::StringArray{ "hover-claim", "0", "0", "420", "620", "--start-at", juce::String (startAt, 3),
                                   "--ready", reports.getLast().getFullPathName(), "--stop", stop.getFullPathName() }));
            ASSERT_TRUE (tools.back()->isStarted());
        }

        ASSERT_TRUE (waitForFiles (reports, 20000)) << "not every copy answered";

        juce::StringArray winners;

        for (const auto& report : reports)
        {
            const auto words = juce::StringArray::fromTokens (report.loadFileAsString().trim(), " ", "");
            ASSERT_EQ (words.size(), 2) << report.loadFileAsString();

            if (words[0] == "claimed")
                winners.add (words[1]);
            else
                EXPECT_EQ (words[0], "refused");
        }

        ASSERT_EQ (winners.size(), 1) << "round " << round << ": " << winners.joinIntoString (", ");

        // The winner is the only copy recorded as a window, in both files.
        for (const auto& file : { visibleFile(), ghostFile() })
        {
            const auto rows = rowsOf (file);
            ASSERT_EQ (rows.size(), 1u) << file.loadFileAsString();
            EXPECT_EQ (rows[0].owner, winners[0]);
            EXPECT_EQ (rows[0].kind, OccupancyKind::visible);
        }

        stopAll (stop, tools);
        EXPECT_TRUE (rowsOf (visibleFile()).empty()) << "the winner released its row on exit";
    }
}

TEST (RegistryProcessesTest, HeartbeatingCopiesNeverLoseARowNorLeaveBrokenJson)
{
    constexpr int copies = 4;
    const auto folder = signalFolder ("heartbeat");
    const auto stop = folder.getChildFile ("stop");
    juce::Array<juce::File> reports;
    std::vector<std::unique_ptr<Tool>> tools;

    for (int i = 0; i < copies; ++i)
    {
        reports.add (folder.getChildFile ("copy-" + juce::String (i)));
        tools.push_back (std::make_unique<Tool> (
            juce::StringArray{ "heartbeat", i % 2 == 0 ? "visible" : "pinned", juce::String (i * 100), "0", "90", "90",
                               "--identifier", "copy-" + juce::String (i), "--interval", "0.005", "--ready",
                               reports.getLast().getFullPathName(), "--stop", stop.getFullPathName() }));
        ASSERT_TRUE (tools.back()->isStarted());
    }

    ASSERT_TRUE (waitForFiles (reports, 20000));

    // Every copy has its row in both files from now on. Watch the files for a
    // few seconds as another copy reads them, under their locks, while all
    // copies keep rewriting them (a heartbeat goes over the file's own bytes:
    // a reader without the lock could catch a part of one).
    const auto watchUntil = juce::Time::getMillisecondCounterHiRes() + 3000.0;
    int reads = 0;
    UserInterProcessLock ghostLock (GhostRegistry::ghostLockName);
    UserInterProcessLock visibleLock (GhostRegistry::visibleLockName);

    while (juce::Time::getMillisecondCounterHiRes() < watchUntil && ! ::testing::Test::HasFailure())
    {
        for (auto [file, lock] : { std::pair (ghostFile(), &ghostLock), std::pair (visibleFile(), &visibleLock) })
        {
            const UserInterProcessLock::ScopedLockType scoped (*lock, UserInterProcessLock::Wait::forAtMost (5000));
            ASSERT_TRUE (scoped.isLocked());
            const auto text = readWhole (file);
            juce::var parsed;
            const auto result = juce::JSON::parse (text, parsed);
            ASSERT_TRUE (result.wasOk() && parsed.isArray()) << file.getFileName() << " missing or broken: " << text;

            juce::StringArray owners;

            for (const auto& element : *parsed.getArray())
                owners.add (element.getProperty ("owner", {}).toString());

            for (int i = 0; i < copies; ++i)
                EXPECT_TRUE (owners.joinIntoString (" ").contains ("copy-" + juce::String (i) + "-"))
                    << "copy " << i << " lost its row in " << file.getFileName() << ": " << text;

            ++reads;
        }
    }

    EXPECT_GT (reads, 20) << "the watcher hardly saw the files";
    stopAll (stop, tools);

    EXPECT_EQ (ghostFile().loadFileAsString(), "[]");
    EXPECT_EQ (visibleFile().loadFileAsString(), "[]");
}

TEST (RegistryProcessesTest, KilledCopyIsDroppedAtOnceAndALiveOneOnlyOnceStale)
{
    const auto folder = signalFolder ("kill");
    const auto stop = folder.getChildFile ("stop");
    const auto killedReady = folder.getChildFile ("killed");
    const auto idleReady = folder.getChildFile ("idle");

    Tool killed ({ "hold", "visible", "0", "0", "420", "620", "--identifier", "killed", "--ready",
                   killedReady.getFullPathName(), "--stop", stop.getFullPathName() });
    Tool idle ({ "hold", "pinned", "500", "0", "420", "620", "--identifier", "idle", "--idle", "--ready",
                 idleReady.getFullPathName(), "--stop", stop.getFullPathName() });
    ASSERT_TRUE (waitForFiles ({ killedReady, idleReady }, 20000));

    // Another copy, on a clock set to the moments that matter, updates both
    // files (and reads them: a registry that ends removes its rows, pruning
    // the files on the way).
    double clock = 0.0;
    GhostRegistry observer ("observer", [&clock] { return clock; });
    const auto rowsOf = [&observer] (const juce::File& file) { return observer.readEntries (file); };

    juce::Thread::sleep (1200); // long enough for a heartbeat of the copy about to die
    ASSERT_TRUE (killed.killNow());

    const auto ghostRows = rowsOf (ghostFile());
    const auto visibleRows = rowsOf (visibleFile());
    const auto* killedGhost = findRow (ghostRows, "killed-");
    const auto* idleGhost = findRow (ghostRows, "idle-");
    const auto* killedVisible = findRow (visibleRows, "killed-");
    const auto* idleVisible = findRow (visibleRows, "idle-");
    ASSERT_TRUE (killedGhost != nullptr && idleGhost != nullptr && killedVisible != nullptr && idleVisible != nullptr)
        << ghostFile().loadFileAsString() << "\n"
        << visibleFile().loadFileAsString();

    // The killed copy's rows go with its process, fresh as they are.
    clock = juce::jmax (killedGhost->updatedAt, idleGhost->updatedAt);
    observer.releaseFromFile (observer.ghostFile, observer.ghostLock, false);
    EXPECT_EQ (findRow (rowsOf (ghostFile()), "killed-"), nullptr) << "kept although its process has gone";
    EXPECT_NE (findRow (rowsOf (ghostFile()), "idle-"), nullptr);

    clock = juce::jmax (killedVisible->updatedAt, idleVisible->updatedAt);
    observer.releaseFromFile (observer.visibleFile, observer.visibleLock, true);
    EXPECT_EQ (findRow (rowsOf (visibleFile()), "killed-"), nullptr) << "kept although its process has gone";

    // The live copy that stopped refreshing: its ghost-file row goes once
    // stale, its visible-file row stays while its process lives.
    clock = idleGhost->updatedAt + 3.0;
    observer.releaseFromFile (observer.ghostFile, observer.ghostLock, false);
    EXPECT_NE (findRow (rowsOf (ghostFile()), "idle-"), nullptr) << "dropped before it was stale";

    clock = idleGhost->updatedAt + 3.5;
    observer.releaseFromFile (observer.ghostFile, observer.ghostLock, false);
    EXPECT_EQ (findRow (rowsOf (ghostFile()), "idle-"), nullptr) << "kept although stale";

    clock = idleVisible->updatedAt + 10.0;
    observer.releaseFromFile (observer.visibleFile, observer.visibleLock, true);
    EXPECT_NE (findRow (rowsOf (visibleFile()), "idle-"), nullptr) << "dropped although its process lives";

    ASSERT_TRUE (stop.create().wasOk());
    EXPECT_TRUE (idle.finish (10000));
}

//==============================================================================
/** Lock files of the same names in the world-shared /var/tmp, as another account's
    copy would leave them (owned by "nobody", mode 0600). Only files this creates
    are removed again.
*/
class ForeignLockFiles final
{
public:
    explicit ForeignLockFiles (const juce::StringArray& names)
    {
        const auto* nobody = ::getpwnam ("nobody");
        const auto uid = nobody != nullptr ? nobody->pw_uid : 65534u;
        const auto gid = nobody != nullptr ? nobody->pw_gid : 65534u;

        for (const auto& name : names)
        {
            const juce::File file ("/var/tmp/" + name);
            files.add (file);

            const auto handle =
                ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);

            if (handle < 0)
                continue;

            created.add (file);

            if (::geteuid() == 0 && ::fchown (handle, uid, gid) != 0)
                ADD_FAILURE() << "could not give " << file.getFullPathName() << " to nobody";

            ::close (handle);
        }
    }

    ~ForeignLockFiles()
    {
        for (const auto& file : created)
            file.deleteFile();
    }

    juce::Array<juce::File> files, created;
};

TEST (RegistryProcessesTest, ForeignLockFilesInVarTmpChangeNothing)
{
    const ForeignLockFiles foreign (
        { GhostRegistry::ghostLockName, GhostRegistry::visibleLockName, "VELMOR-Global-Ghost-v1" });
    const auto folder = signalFolder ("foreign");
    const auto stop = folder.getChildFile ("stop");
    const auto holding = folder.getChildFile ("holding");

    juce::StringArray holderArguments{ "hold-fcntl" };

    for (const auto& file : foreign.files)
        holderArguments.add (file.getFullPathName());

    holderArguments.addArray (
        juce::StringArray{ "--ready", holding.getFullPathName(), "--stop", stop.getFullPathName() });

    std::vector<std::unique_ptr<Tool>> holder;
    holder.push_back (std::make_unique<Tool> (holderArguments));
    ASSERT_TRUE (waitForFiles ({ holding }, 10000)) << "could not hold the files in /var/tmp";

    // Run as root, this process can open the foreign file: a lock kept there
    // would now wait as long as the other account pleases.
    if (::geteuid() == 0)
    {
        juce::InterProcessLock lockInVarTmp (GhostRegistry::ghostLockName);
        EXPECT_FALSE (lockInVarTmp.enter (200));
    }

    const auto report = folder.getChildFile ("exercise");
    Tool worker ({ "exercise", "--ready", report.getFullPathName() });
    ASSERT_TRUE (worker.finish (10000)) << "a copy was blocked by a file in /var/tmp";
    EXPECT_EQ (worker.exitCode(), 0u);
    EXPECT_EQ (report.loadFileAsString().trim(), "done hover-claimed hover-allowed 100 100 210 310 global-entered");

    stopAll (stop, holder);
}

} // namespace
} // namespace VELMOR
