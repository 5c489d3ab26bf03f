#include "occupancy/GhostRegistry.h"

#include "occupancy/CollisionResolver.h"
#include "persistence/JsonCoordinate.h"
#include "persistence/JsonFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace VELMOR
{

namespace
{

juce::int64 ownProcessId()
{
    return static_cast<juce::int64> (::getpid());
}

/** True unless the process is known to be gone. A process of another user
    (EPERM) exists and counts as alive; an id that no process can have counts as gone.
*/
bool processExists (juce::int64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;

    return ::kill (static_cast<pid_t> (pid), 0) == 0 || errno == EPERM;
}

juce::var entryToVar (const OccupancyEntry& row)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("owner", row.owner);
    object->setProperty ("x", row.bounds.getX());
    object->setProperty ("y", row.bounds.getY());
    object->setProperty ("width", row.bounds.getWidth());
    object->setProperty ("height", row.bounds.getHeight());
    object->setProperty ("updatedAt", row.updatedAt);
    object->setProperty ("order", row.order);
    object->setProperty ("pid", row.pid);
    object->setProperty ("kind", occupancyKindToText (row.kind));
    return juce::var (object.release());
}

juce::var rowsToVar (const std::vector<OccupancyEntry>& rows)
{
    juce::Array<juce::var> elements;
    elements.ensureStorageAllocated (static_cast<int> (rows.size()));

    for (const auto& row : rows)
        elements.add (entryToVar (row));

    return elements;
}

/** The index of the row on top among the ghost rows containing the point, or -1. */
int topGhostAt (const std::vector<OccupancyEntry>& rows, juce::Point<int> point)
{
    int best = -1;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];

        if (row.kind != OccupancyKind::ghost || ! row.bounds.contains (point))
            continue;

        if (best < 0)
        {
            best = static_cast<int> (i);
            continue;
        }

        const auto& top = rows[static_cast<size_t> (best)];

        // Orders that differ by less than the tie window count as equal, and
        // then the owner decides, so the answer does not depend on file order.
        const auto onTop = std::abs (row.order - top.order) < GhostRegistry::orderTieWindow
                               ? std::strcmp (row.owner.toRawUTF8(), top.owner.toRawUTF8()) > 0
                               : row.order > top.order;

        if (onTop)
            best = static_cast<int> (i);
    }

    return best;
}

} // namespace

GhostRegistry::GhostRegistry (const juce::String& applicationIdentifier, WallClock clock)
    : ownerId (applicationIdentifier + "-" + juce::Uuid().toString())
    , ghostFile (getLayoutFolder().getChildFile ("occupancy.json"))
    , visibleFile (getLayoutFolder().getChildFile ("visible-occupancy-v2.json"))
    , ghostLock (ghostLockName)
    , visibleLock (visibleLockName)
    , heldGhostFile (ghostFile)
    , heldVisibleFile (visibleFile)
    , wallClock (std::move (clock))
{
}

GhostRegistry::~GhostRegistry()
{
    releaseAll();
}

juce::File GhostRegistry::getLayoutFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VELMOR")
        .getChildFile ("GhostLayout");
}

double GhostRegistry::currentTime() const
{
    return wallClock ? wallClock() : systemWallClock();
}

double GhostRegistry::systemWallClock()
{
    return static_cast<double> (juce::Time::currentTimeMillis()) / 1000.0;
}

//==============================================================================
std::vector<OccupancyEntry> GhostRegistry::readEntries (const juce::File& file) const
{
    std::vector<OccupancyEntry> rows;

    const auto parsed = JsonFile::read (file);
    const auto* elements = parsed.getArray();

    if (elements == nullptr)
        return rows;

    for (const auto& element : *elements)
    {
        const auto* object = element.getDynamicObject();

        if (object == nullptr)
            continue;

        OccupancyEntry row;
        row.owner = object->getProperty ("owner").toString();
        row.bounds = { JsonCoordinate::fromVar (object->getProperty ("x")),
                       JsonCoordinate::fromVar (object->getProperty ("y")),
                       JsonCoordinate::fromVar (object->getProperty ("width")),
                       JsonCoordinate::fromVar (object->getProperty ("height")) };
        row.updatedAt = static_cast<double> (object->getProperty ("updatedAt"));
        row.order = static_cast<double> (object->getProperty ("order"));
        row.pid = JsonCoordinate::int64FromVar (object->getProperty ("pid"));
        row.kind = occupancyKindFromText (object->getProperty ("kind").toString());

        if (row.bounds.getWidth() > 0 && row.bounds.getHeight() > 0 && row.owner.isNotEmpty())
            rows.push_back (row);
    }

    return rows;
}

bool GhostRegistry::writeEntries (const juce::File& file, const std::vector<OccupancyEntry>& rows)
{
    // The file kept open for heartbeats is let go with the file it names:
    // closed later, the other copies would hear it then.
    for (auto* held : { &heldGhostFile, &heldVisibleFile })
        if (held->target == file)
            held->release();

    // A copy that dies while writing can then never take the other copies'
    // rows with it.
    const auto value = rowsToVar (rows);

    if (JsonFile::write (file, value))
        return true;

    // No new file can be made (a full disk, a quota, a folder made read-only):
    // the rows go over the file's own bytes, which every copy reads and
    // writes only under the file's lock, held here.
    return JsonFile::overwriteInPlace (file, value);
}

bool GhostRegistry::refreshEntries (HeldJsonFile& file, const std::vector<OccupancyEntry>& rows,
                                    bool onlyOwnTimeChanged)
{
    // A heartbeat changes nothing another copy acts on: it goes over the
    // file's own bytes, and wakes none of them.
    if (onlyOwnTimeChanged && file.refresh (rowsToVar (rows)))
        return true;

    return writeEntries (file.target, rows);
}

void GhostRegistry::removeDeadVisibleEntries (std::vector<OccupancyEntry>& rows, double now) const
{
    // A copy that ended without removing its row (killed, or its lock busy
    // at quit) holds nothing up from the moment its process is gone. A row
    // marked to step aside that its copy no longer refreshes was left by a
    // copy that went to its ghost without removing it (its lock was busy).
    rows.erase (std::remove_if (rows.begin(), rows.end(),
                                [now] (const OccupancyEntry& row) {
                                    return ! writerExists (row) ||
                                           (row.kind == OccupancyKind::ghost && isStale (row, now));
                                }),
                rows.end());
}

void GhostRegistry::removeStaleEntries (std::vector<OccupancyEntry>& rows, double now)
{
    rows.erase (std::remove_if (rows.begin(), rows.end(),
                                [now] (const OccupancyEntry& row)
                                { return isStale (row, now) || ! writerExists (row); }),
                rows.end());
}

bool GhostRegistry::writerExists (const OccupancyEntry& row)
{
    return processExists (row.pid);
}

bool GhostRegistry::isStale (const OccupancyEntry& row, double now) noexcept
{
    return now - row.updatedAt > staleAge;
}

void GhostRegistry::releaseFromFile (const juce::File& file, UserInterProcessLock& lock, bool isVisibleFile,
                                     UserInterProcessLock::Wait wait)
{
    const UserInterProcessLock::ScopedLockType scoped (lock, wait);

    if (! scoped.isLocked())
        return;

    auto rows = readEntries (file);
    const auto now = currentTime();

    if (isVisibleFile)
        removeDeadVisibleEntries (rows, now);
    else
        removeStaleEntries (rows, now);

    eraseOwnEntries (rows);
    writeEntries (file, rows);
}

OccupancyEntry GhostRegistry::makeOwnEntry (juce::Rectangle<int> bounds, double now, OccupancyKind kind) const
{
    return { ownerId, bounds, now, now, kind, ownProcessId() };
}

bool GhostRegistry::anotherCopyIsVisible (const std::vector<OccupancyEntry>& rows, double now) const
{
    // A row nobody refreshed for longer than the stale age belongs to a copy
    // that is stopped or hung: it keeps its row, but not the slot.
    return std::any_of (rows.begin(), rows.end(),
                        [this, now] (const OccupancyEntry& row)
                        { return row.owner != ownerId && row.kind == OccupancyKind::visible && ! isStale (row, now); });
}

bool GhostRegistry::visibleSlotTakenWhileStale (const std::vector<OccupancyEntry>& rows, double now) const
{
    const auto own =
        std::find_if (rows.begin(), rows.end(), [this] (const OccupancyEntry& row) { return row.owner == ownerId; });

    if (own == rows.end() || own->kind != OccupancyKind::visible || ! isStale (*own, now))
        return false;

    // Taken meanwhile: claimed after this copy last ran. A copy that merely
    // ran again first after a pause of every copy took nothing.
    return std::any_of (rows.begin(), rows.end(),
                        [this, now, lastRan = own->updatedAt] (const OccupancyEntry& row) {
                            return row.owner != ownerId && row.kind == OccupancyKind::visible && ! isStale (row, now) &&
                                   row.order > lastRan;
                        });
}

bool GhostRegistry::askedToStepAside (const std::vector<OccupancyEntry>& rows) const
{
    // A copy writes no ghost row to the visible file: such a row is one of
    // this copy's, marked by a copy that opened over its window.
    return std::any_of (rows.begin(), rows.end(),
                        [this] (const OccupancyEntry& row)
                        { return row.owner == ownerId && row.kind == OccupancyKind::ghost; });
}

std::vector<juce::Rectangle<int>> GhostRegistry::otherCopiesBounds (const std::vector<OccupancyEntry>& rows) const
{
    std::vector<juce::Rectangle<int>> bounds;
    bounds.reserve (rows.size());

    for (const auto& row : rows)
        if (row.owner != ownerId)
            bounds.push_back (row.bounds);

    return bounds;
}

void GhostRegistry::eraseOwnEntries (std::vector<OccupancyEntry>& rows) const
{
    rows.erase (
        std::remove_if (rows.begin(), rows.end(), [this] (const OccupancyEntry& row) { return row.owner == ownerId; }),
        rows.end());
}

void GhostRegistry::replaceOwnGhostEntry (juce::Rectangle<int> bounds, OccupancyKind kind)
{
    const UserInterProcessLock::ScopedLockType scoped (ghostLock, UserInterProcessLock::briefly);

    if (! scoped.isLocked())
        return;

    auto rows = readEntries (ghostFile);
    const auto now = currentTime();
    removeStaleEntries (rows, now);
    eraseOwnEntries (rows);
    rows.push_back (makeOwnEntry (bounds, now, kind));
    writeEntries (ghostFile, rows);
    lastGhostWrite = now;
}

std::optional<Resolution> GhostRegistry::reserveGhost (juce::Rectangle<int> preferred, juce::Rectangle<int> area)
{
    const UserInterProcessLock::ScopedLockType scoped (ghostLock, UserInterProcessLock::briefly);

    if (! scoped.isLocked())
        return std::nullopt;

    auto rows = readEntries (ghostFile);
    const auto now = currentTime();
    removeStaleEntries (rows, now);

    const auto result = CollisionResolver::nearestAvailable (preferred, otherCopiesBounds (rows), area, ghostGap);

    eraseOwnEntries (rows);
    rows.push_back (makeOwnEntry (result.bounds, now, OccupancyKind::ghost));
    writeEntries (ghostFile, rows);
    lastGhostWrite = now;
    return result;
}

void GhostRegistry::releaseAll (UserInterProcessLock::Wait wait)
{
    visibleSlotLost = false;
    releaseFromFile (visibleFile, visibleLock, true, wait);
    releaseFromFile (ghostFile, ghostLock, false, wait);
    lastGhostWrite = 0.0;
    lastVisibleWrite = 0.0;
}

//==============================================================================
bool GhostRegistry::writeVisibleClaim (juce::Rectangle<int> bounds, bool pinned, bool exclusive)
{
    const UserInterProcessLock::ScopedLockType scoped (visibleLock, UserInterProcessLock::briefly);

    if (! scoped.isLocked())
        return false;

    auto rows = readEntries (visibleFile);
    const auto count = rows.size();
    const auto now = currentTime();
    removeDeadVisibleEntries (rows, now);

    if (exclusive && anotherCopyIsVisible (rows, now))
        return false;

    // A copy that was stopped while it was the window finds that another took
    // the slot in the meantime: it gives the slot up instead of coming back.
    if (! exclusive && ! pinned && (visibleSlotTakenWhileStale (rows, now) || askedToStepAside (rows)))
    {
        visibleSlotLost = true;
        return false;
    }

    // A refresh keeps the time the window took the slot: the order tells
    // whether another copy took it later, not how recently a copy ran.
    auto claim = makeOwnEntry (bounds, now, pinned ? OccupancyKind::pinned : OccupancyKind::visible);
    const auto own =
        std::find_if (rows.begin(), rows.end(), [this] (const OccupancyEntry& row) { return row.owner == ownerId; });

    if (! exclusive && own != rows.end())
        claim.order = own->order;

    const auto onlyTimeChanged = ! exclusive && rows.size() == count && own != rows.end() && own->bounds == claim.bounds
                                 && own->kind == claim.kind && own->pid == claim.pid;

    eraseOwnEntries (rows);
    rows.push_back (claim);
    visibleSlotLost = false;

    // The lock decided: a row that cannot be written (a full disk) takes the
    // window from nobody. It is written by the next claim or heartbeat that
    // can, which comes at once since the last write time stays behind.
    if (refreshEntries (heldVisibleFile, rows, onlyTimeChanged))
        lastVisibleWrite = now;

    return true;
}

std::optional<juce::Rectangle<int>> GhostRegistry::claimOpeningPlace (juce::Rectangle<int> preferred,
                                                                      juce::Rectangle<int> area, bool pinned)
{
    const UserInterProcessLock::ScopedLockType scoped (visibleLock, UserInterProcessLock::briefly);

    if (! scoped.isLocked())
        return std::nullopt;

    auto rows = readEntries (visibleFile);
    const auto now = currentTime();
    removeDeadVisibleEntries (rows, now);
    eraseOwnEntries (rows);

    // A stopped copy's window still shows, so it is kept clear of as well;
    // a window already asked to step aside is on its way to its ghost.
    std::vector<juce::Rectangle<int>> open, fixed;

    for (const auto& row : rows)
        if (row.kind == OccupancyKind::visible)
            open.push_back (row.bounds);
        else if (row.kind == OccupancyKind::pinned)
            fixed.push_back (row.bounds);

    const auto place = CollisionResolver::openingPlace (preferred, open, fixed, area, ghostGap).bounds;

    for (auto& row : rows)
        if (row.kind == OccupancyKind::visible && row.bounds.intersects (place))
            row.kind = OccupancyKind::ghost;

    rows.push_back (makeOwnEntry (place, now, pinned ? OccupancyKind::pinned : OccupancyKind::visible));
    visibleSlotLost = false;

    if (writeEntries (visibleFile, rows))
        lastVisibleWrite = now;

    return place;
}

void GhostRegistry::claimVisible (juce::Rectangle<int> bounds, bool pinned)
{
    writeVisibleClaim (bounds, pinned, false);
    replaceOwnGhostEntry (bounds, pinned ? OccupancyKind::pinned : OccupancyKind::visible);
}

bool GhostRegistry::claimVisibleFromHover (juce::Rectangle<int> bounds)
{
    if (! writeVisibleClaim (bounds, false, true))
        return false;

    replaceOwnGhostEntry (bounds, OccupancyKind::visible);
    return true;
}

void GhostRegistry::heartbeat (juce::Rectangle<int> bounds, OccupancyKind kind)
{
    const auto now = currentTime();

    if (kind != OccupancyKind::ghost && now - lastVisibleWrite >= refreshInterval)
        writeVisibleClaim (bounds, kind == OccupancyKind::pinned, false);

    if (now - lastGhostWrite < refreshInterval)
        return;

    const UserInterProcessLock::ScopedLockType scoped (ghostLock, UserInterProcessLock::briefly);

    if (! scoped.isLocked())
        return;

    auto rows = readEntries (ghostFile);
    const auto count = rows.size();
    removeStaleEntries (rows, now);

    bool hasOwnRow = false;
    bool ownRowChanges = false;

    for (auto& row : rows)
    {
        if (row.owner != ownerId)
            continue;

        ownRowChanges = ownRowChanges || row.bounds != bounds || row.kind != kind || row.pid != ownProcessId();
        row.bounds = bounds;
        row.updatedAt = now;
        row.kind = kind;
        row.pid = ownProcessId();
        hasOwnRow = true;
    }

    if (! hasOwnRow)
        rows.push_back (makeOwnEntry (bounds, now, kind));

    refreshEntries (heldGhostFile, rows, hasOwnRow && ! ownRowChanges && rows.size() == count);
    lastGhostWrite = now;
}

bool GhostRegistry::mayBeginHoverAt (juce::Point<int> screenPoint)
{
    {
        const UserInterProcessLock::ScopedLockType scoped (visibleLock, UserInterProcessLock::briefly);

        if (! scoped.isLocked())
            return false;

        auto rows = readEntries (visibleFile);
        const auto count = rows.size();
        const auto now = currentTime();
        removeDeadVisibleEntries (rows, now);

        // Only a file that changes is written: a pointer resting on a ghost
        // asks this on every tick. A write that fails (a full disk) only
        // leaves the dead rows for the next update to drop.
        if (rows.size() != count)
            writeEntries (visibleFile, rows);

        if (anotherCopyIsVisible (rows, now))
            return false;
    }

    const UserInterProcessLock::ScopedLockType scoped (ghostLock, UserInterProcessLock::briefly);

    if (! scoped.isLocked())
        return false;

    auto rows = readEntries (ghostFile);
    const auto count = rows.size();
    const auto now = currentTime();
    removeStaleEntries (rows, now);

    if (now - lastGhostWrite >= refreshInterval)
    {
        bool hasOwnRow = false;

        for (auto& row : rows)
        {
            if (row.owner == ownerId)
            {
                row.updatedAt = now;
                hasOwnRow = true;
            }
        }

        if (hasOwnRow && refreshEntries (heldGhostFile, rows, rows.size() == count))
            lastGhostWrite = now;
    }

    const auto top = topGhostAt (rows, screenPoint);
    return top < 0 || rows[static_cast<size_t> (top)].owner == ownerId;
}

Resolution GhostRegistry::reflowGhost (juce::Rectangle<int> ghost, juce::Rectangle<int> area)
{
    const UserInterProcessLock::ScopedLockType scoped (ghostLock, UserInterProcessLock::briefly);

    if (! scoped.isLocked())
        return { ghost, false, false };

    auto rows = readEntries (ghostFile);
    const auto count = rows.size();
    const auto now = currentTime();
    removeStaleEntries (rows, now);

    // A ghost looks for another place from where it stands, and leaves it
    // only for a free one or a clearly less crowded one: a crowd with more
    // ghosts than room comes to rest. Nothing around it changed since the
    // last check: the answer is the same, without the search.
    const auto occupied = otherCopiesBounds (rows);

    if (! lastReflow.has_value() || lastReflow->ghost != ghost || lastReflow->area != area ||
        lastReflow->occupied != occupied)
        lastReflow = ReflowAnswer{ ghost, area, occupied,
                                   CollisionResolver::settledPlace (ghost, occupied, area, ghostGap) };

    const auto result = lastReflow->result;

    bool hasOwnRow = false;
    bool ownRowChanges = false;

    for (auto& row : rows)
    {
        if (row.owner != ownerId)
            continue;

        ownRowChanges = ownRowChanges || row.bounds != result.bounds || row.kind != OccupancyKind::ghost ||
                        row.pid != ownProcessId();
        row.bounds = result.bounds;
        row.updatedAt = now;
        row.kind = OccupancyKind::ghost;
        row.pid = ownProcessId();
        hasOwnRow = true;
    }

    // The check runs four times a second: the file is written when the own
    // row changes, or to refresh it as often as a heartbeat would.
    if (hasOwnRow && ! ownRowChanges && now - lastGhostWrite < refreshInterval)
        return result;

    if (! hasOwnRow)
        rows.push_back (makeOwnEntry (result.bounds, now, OccupancyKind::ghost));

    refreshEntries (heldGhostFile, rows, hasOwnRow && ! ownRowChanges && rows.size() == count);
    lastGhostWrite = now;
    return result;
}

} // namespace VELMOR
