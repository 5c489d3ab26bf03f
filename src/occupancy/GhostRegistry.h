#pragma once

#include "occupancy/OccupancyEntry.h"
#include "occupancy/Resolution.h"
#include "persistence/HeldJsonFile.h"
#include "persistence/UserInterProcessLock.h"

#include <functional>
#include <optional>
#include <vector>

namespace VELMOR
{

/** This copy's view of the two occupancy files through which all running copies
    of the program keep their ghosts apart and share the single visible slot.

    Every running copy keeps one row about itself in each file. Every change is
    one locked read-modify-write of the whole file: enter the file's lock, read
    the rows, drop the rows of copies that have gone, apply the change, write
    the file back and leave the lock. Nothing is cached between operations;
    only the files stay open for the next heartbeat (see HeldJsonFile).

    All operations are meant to be called from one thread (the message thread).
*/
class GhostRegistry final
{
public:
    /** The wall clock, in seconds since 1970-01-01 UTC. */
    using WallClock = std::function<double()>;

    /** A row older than this (in seconds, strictly) is stale. */
    static constexpr double staleAge = 3.0;

    /** Own rows are refreshed by heartbeat() when at least this many seconds have passed. */
    static constexpr double refreshInterval = 0.8;

    /** Two orders closer than this (in seconds) are tied when finding the top ghost. */
    static constexpr double orderTieWindow = 1.0e-6;

    /** The free margin, in pixels, kept around a ghost by reflowGhost(). */
    static constexpr int ghostGap = 12;

    /** Name of the ghost occupancy file's lock. */
    static constexpr const char* ghostLockName = "VELMOR-Ghost-Occupancy-v1";

    /** Name of the visible occupancy file's lock. */
    static constexpr const char* visibleLockName = "VELMOR-Visible-Occupancy-v2";

    /** Creates the registry of one copy of the application with the given
        identifier; the owner id gets a fresh random suffix. Nothing is read or
        written. The wall clock defaults to juce::Time::currentTimeMillis() / 1000.
    */
    explicit GhostRegistry (const juce::String& applicationIdentifier, WallClock wallClock = {});

    /** Removes this copy's rows from both files. */
    ~GhostRegistry();

    /** The folder holding both occupancy files: application data, "VELMOR", "GhostLayout". */
    static juce::File getLayoutFolder();

    /** The current wall-clock time in seconds, as every operation takes it. */
    double currentTime() const;

    /** The wall clock every copy compares its rows and stamps on: seconds
        since 1970-01-01 UTC, with millisecond resolution.
    */
    static double systemWallClock();

    //==============================================================================
    /** Reads the rows of an occupancy file in file order. A missing or unreadable
        file, or one that is not a JSON array, gives no rows; rows that are not
        objects, have an empty owner or a width or height of 0 or less are skipped.
    */
    std::vector<OccupancyEntry> readEntries (const juce::File& file) const;

    /** Replaces the file's content with exactly these rows, through a temporary
        sibling that is then moved over the file. Creates the folder if needed.
        Where no new file can be made (a full disk), the rows are written over
        the file's own bytes, as only a holder of the file's lock may do.
        Returns true only when the new rows are in place. Does not take the lock.
    */
    bool writeEntries (const juce::File& file, const std::vector<OccupancyEntry>& rows);

    /** Erases the dead rows, keeping the order of the rest: rows whose writer
        has gone (pid 0 or less, or no such process), whatever their age, and
        stale rows marked to step aside (see claimOpeningPlace()). Any other
        stale row of a process that still exists (stopped, or hung) stays.
    */
    void removeDeadVisibleEntries (std::vector<OccupancyEntry>& rows, double now) const;

    /** Erases the stale rows and the rows whose writer has gone, keeping the
        order of the rest.
    */
    static void removeStaleEntries (std::vector<OccupancyEntry>& rows, double now);

    /** True unless the row's writer is known to be gone: pid 0 or less, or
        no such process (a process of another user counts as existing).
    */
    static bool writerExists (const OccupancyEntry& row);

    /** True when the row was last refreshed more than staleAge seconds before now. */
    static bool isStale (const OccupancyEntry& row, double now) noexcept;

    /** Removes this copy's rows from one file in a locked update, pruning the
        file on the way (dead rows in the visible file, stale rows otherwise).
        Does nothing when the lock cannot be entered within the wait.
    */
    void releaseFromFile (const juce::File& file, UserInterProcessLock& lock, bool isVisibleFile,
                          UserInterProcessLock::Wait wait = {});

    /** A fresh own row: updatedAt and order both now, this process's id. */
    OccupancyEntry makeOwnEntry (juce::Rectangle<int> bounds, double now, OccupancyKind kind) const;

    //==============================================================================
    /** Records this copy as a window in the visible file (kind pinned or visible).
        When exclusive, the claim is refused, and nothing is written, while any
        other copy holds a live visible row (one refreshed within the stale
        age: a stopped copy's row stays in the file but holds no slot).
        A claim that is not exclusive, for an unpinned window whose own row
        went stale while another copy took the slot, or that an opening copy
        asked to step aside (claimOpeningPlace()), is refused too and marks
        the slot as lost (see hasLostVisibleSlot()).
        Returns true when the claim stands: the own row was written, or could
        not be (a full disk) and is written by the next claim or heartbeat
        that can; false when refused or when the lock was not available.
    */
    bool writeVisibleClaim (juce::Rectangle<int> bounds, bool pinned, bool exclusive);

    /** Records this copy, as it opens, as a window in the visible file, at
        the place CollisionResolver::openingPlace() finds for preferred inside
        area among the other copies' windows (every visible and pinned row,
        ghostGap pixels apart). An unpinned window that this place still
        covers (a screen full of windows) is asked to step aside: its row's
        kind becomes ghost, which its own next claim reads as the slot lost
        (see hasLostVisibleSlot()). Returns the place; nothing, with the file
        untouched, when the visible file's lock is not available.
    */
    std::optional<juce::Rectangle<int>> claimOpeningPlace (juce::Rectangle<int> preferred, juce::Rectangle<int> area,
                                                           bool pinned);

    /** Records this copy as a window in the visible file, then in the ghost file. */
    void claimVisible (juce::Rectangle<int> bounds, bool pinned);

    /** Takes the single visible slot for a ghost that is being hovered, then
        records the window in the ghost file.
        Returns true when this copy may become visible; false (leaving both files
        untouched) when another copy is visible or the visible file is unavailable.
    */
    bool claimVisibleFromHover (juce::Rectangle<int> bounds);

    /** Refreshes this copy's rows, each file at most once per refreshInterval.
        A ghost never touches the visible file.
    */
    void heartbeat (juce::Rectangle<int> bounds, OccupancyKind kind);

    /** Decides whether a hover at this screen point may begin for this copy:
        no other copy is visible (with a live row), and among the ghosts
        containing the point this copy's lies on top (largest order; within
        orderTieWindow the greater owner). Returns false too when a file's
        lock is not available; a write that fails changes no answer. The
        visible file is written only when dead rows were dropped, the own
        ghost row refreshed at most once per refreshInterval.
    */
    bool mayBeginHoverAt (juce::Point<int> screenPoint);

    /** Checks the place of this copy's ghost among the other copies'
        rectangles inside area, and records it: the ghost stays where it is
        while that keeps ghostGap pixels clear of every other copy; otherwise
        it goes to the nearest place that does; where there is none it stays,
        unless another place overlaps the others clearly less
        (CollisionResolver::settledPlace). The file is written when the own
        row changes or is missing, or when refreshInterval has passed since
        this copy last wrote its row.
        When the ghost file is unavailable the ghost comes back unchanged and not moved.
    */
    Resolution reflowGhost (juce::Rectangle<int> ghost, juce::Rectangle<int> area);

    /** Reserves a place for this copy's new ghost in the ghost file: the nearest
        place to the preferred rectangle inside area that keeps ghostGap pixels
        clear of every other copy's rectangle (any kind). This copy's rows are
        replaced by one fresh ghost row whose order puts it above every older
        ghost. Returns nothing when the ghost file's lock is not available (the
        file is then untouched), otherwise the resolver's answer.
    */
    std::optional<Resolution> reserveGhost (juce::Rectangle<int> preferred, juce::Rectangle<int> area);

    /** Removes this copy's rows from the visible file, then from the ghost file,
        and forgets when they were last written, so the next claim or heartbeat
        writes at once. Each lock is waited for as the wait says (at quit, up
        to one moment for both).
    */
    void releaseAll (UserInterProcessLock::Wait wait = {});

    /** True when this copy, shown as an unpinned window, was stopped for
        longer than the stale age and another copy took the visible slot
        meanwhile, or when a copy that opened over it found no other place:
        it should give the slot up. Cleared by its next written
        visible row and by releaseAll().
    */
    bool hasLostVisibleSlot() const noexcept { return visibleSlotLost; }

    /** True when the visible file, read without its lock, holds this copy's
        row marked by a copy that opened over its window (see
        claimOpeningPlace()): its next claim gives the slot up. A cheap look
        for an open window to take after another copy changed the file.
    */
    bool isAskedToStepAside() const { return askedToStepAside (readEntries (visibleFile)); }

    //==============================================================================
    /** This copy's owner id: the application identifier, "-", and 32 hexadecimal digits. */
    const juce::String ownerId;

    /** The ghost occupancy file: one row per running copy, any kind. */
    const juce::File ghostFile;

    /** The visible occupancy file: one row per copy shown as a window. */
    const juce::File visibleFile;

    /** Guards ghostFile. */
    UserInterProcessLock ghostLock;

    /** Guards visibleFile. */
    UserInterProcessLock visibleLock;

    /** When this copy last wrote its own row to the ghost file (seconds; 0 = never). */
    double lastGhostWrite = 0.0;

    /** When this copy last wrote its own row to the visible file (seconds; 0 = never). */
    double lastVisibleWrite = 0.0;

private:
    void eraseOwnEntries (std::vector<OccupancyEntry>& rows) const;
    bool anotherCopyIsVisible (const std::vector<OccupancyEntry>& rows, double now) const;
    bool visibleSlotTakenWhileStale (const std::vector<OccupancyEntry>& rows, double now) const;
    bool askedToStepAside (const std::vector<OccupancyEntry>& rows) const;
    std::vector<juce::Rectangle<int>> otherCopiesBounds (const std::vector<OccupancyEntry>& rows) const;
    void replaceOwnGhostEntry (juce::Rectangle<int> bounds, OccupancyKind kind);

    /** Writes the rows as writeEntries() does; where nothing but this copy's
        own time changed since they were read, over the file's own bytes
        instead when it can, so that no other copy is woken for it.
    */
    bool refreshEntries (HeldJsonFile& file, const std::vector<OccupancyEntry>& rows, bool onlyOwnTimeChanged);

    /** The last answer of reflowGhost() and what it was asked with. */
    struct ReflowAnswer
    {
        juce::Rectangle<int> ghost;
        juce::Rectangle<int> area;
        std::vector<juce::Rectangle<int>> occupied;
        Resolution result;
    };

    HeldJsonFile heldGhostFile;
    HeldJsonFile heldVisibleFile;
    WallClock wallClock;
    bool visibleSlotLost = false;
    std::optional<ReflowAnswer> lastReflow;

    JUCE_DECLARE_NON_COPYABLE (GhostRegistry)
};

} // namespace VELMOR
