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
                                               const std::function<double()>& wallClockSeconds,
                                               UserInterProcessLock::Wait wait, double after)
{
    const UserInterProcessLock::ScopedLockType scoped (lock, wait);
    Issue result;

    if (! scoped.isLocked())
        return result;

    // Every copy, of this version or an older one, obeys only a stamp newer
    // than the last it saw: a clock set back must not make the command old.
    result.locked = true;
    result.issuedAt = stampAfter (juce::jmax (readStamp (file), after), wallClockSeconds());
    result.written = write (file, result.issuedAt);
    return result;
}

double GlobalGhostFile::stampAfter (double last, double now) noexcept
{
    const auto next = last + 0.001;

    // A stamp so large (written by hand) that a millisecond no longer counts
    // cannot be followed; the clock's own time is all there is.
    if (! std::isfinite (next) || ! (next > last))
        return now;

    return juce::jmax (now, next);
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

    const juce::var value (object.get());

    // Where no new file can be made (a full disk), the stamp goes over the
    // file's own bytes: its writers and the copies that poll it hold its lock.
    return JsonFile::write (file, value) || JsonFile::overwriteInPlace (file, value);
}

} // namespace VELMOR
