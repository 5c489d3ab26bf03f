#include "engine/GlobalGhostFile.h"

#include "persistence/UserInterProcessLock.h"
#include "persistence/JsonFile.h"

#include <cmath>

namespace VELMOR
{

juce::File GlobalGhostFile::defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VELMOR")
        .getChildFile ("Core")
        .getChildFile ("global-ghost.json");
}

GlobalGhostFile::Issue GlobalGhostFile::issue (const juce::File& file, UserInterProcessLock& lock,
                                               const std::function<double()>& wallClockSeconds)
{
    const UserInterProcessLock::ScopedLockType scoped (lock, UserInterProcessLock::briefly);
    Issue result;

    if (! scoped.isLocked())
        return result;

    result.locked = true;
    result.issuedAt = wallClockSeconds();
    result.written = write (file, result.issuedAt);
    return result;
}

double GlobalGhostFile::readStamp (const juce::File& file)
{
    const auto root = JsonFile::read (file);

    if (! root.isObject())
        return 0.0;

    const auto issuedAt = root.getProperty ("issuedAt", {});

    if (! (issuedAt.isInt() || issuedAt.isInt64() || issuedAt.isDouble()))
        return 0.0;

    const auto stamp = static_cast<double> (issuedAt);
    return std::isfinite (stamp) ? stamp : 0.0;
}

bool GlobalGhostFile::write (const juce::File& file, double issuedAt)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("command", "ghost-all");
    object->setProperty ("issuedAt", issuedAt);

    return JsonFile::write (file, juce::var (object.get()));
}

} // namespace VELMOR
