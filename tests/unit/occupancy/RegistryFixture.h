#pragma once

#include "occupancy/GhostRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace VELMOR::test
{

using Rect = juce::Rectangle<int>;

inline constexpr auto registryIdentifier = "org.velmor.calculator";

inline juce::int64 ownPid()
{
    return static_cast<juce::int64> (::getpid());
}

/** The id of a process that has just exited and been reaped. */
inline juce::int64 exitedPid()
{
    const auto child = ::fork();

    if (child == 0)
        ::_exit (0);

    int status = 0;
    ::waitpid (child, &status, 0);
    return static_cast<juce::int64> (child);
}

/** A row; order defaults to updatedAt. */
inline OccupancyEntry entry (const juce::String& owner, Rect bounds, double updatedAt,
                             OccupancyKind kind = OccupancyKind::ghost, juce::int64 pid = ownPid(), double order = -1.0)
{
    return { owner, bounds, updatedAt, order < 0.0 ? updatedAt : order, kind, pid };
}

inline std::vector<juce::String> ownersOf (const std::vector<OccupancyEntry>& rows)
{
    std::vector<juce::String> owners;

    for (const auto& row : rows)
        owners.push_back (row.owner);

    return owners;
}

inline void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (text));
}

/** Registries of separate copies, all on a wall clock the test sets by hand. */
class RegistryFixture : public ::testing::Test
{
protected:
    std::unique_ptr<GhostRegistry> makeRegistry()
    {
        return std::make_unique<GhostRegistry> (registryIdentifier, [this] { return now; });
    }

    double now = 1700000000.0;
    std::unique_ptr<GhostRegistry> registry = makeRegistry();
};

} // namespace VELMOR::test
