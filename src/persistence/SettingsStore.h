#pragma once

#include "PersistentState.h"
#include "persistence/UserInterProcessLock.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace VELMOR
{

/** The settings file: the appearance settings and the saved window and ghost
    placements, shared by every running copy of the application. Reading never
    fails; writing goes through a temporary sibling so a reader sees either the
    old file or the new one, and is synced to the disk.

    The appearance settings are the user's, whichever copy's panel changed
    them: a save re-reads the file under a lock of its own and keeps every
    setting another copy changed there, writing only the settings this copy
    changed since it last agreed with the file (the pin and the two
    placements are this copy's own: the last save wins). refresh() tells a
    copy when the file holds settings it does not show yet.

    A file that cannot be read (a typo left by a hand edit, or empty while an
    editor rewrites it) may hold the user's values: a copy saves nothing over
    it until its user changes a setting, and then keeps its text beside it
    (getUnreadableCopy()). A copy that never read the file knows none of the
    user's values: what it writes besides its user's changes are defaults
    only, and the file names them under "unknownSettings"; copies that can
    read it keep their own values for those, and write them back.
*/
class SettingsStore
{
public:
    /** The store for an application identifier: application-data folder /
        "VELMOR" / "Core" / the identifier (reduced to letters, digits, "-",
        "_" and ".") followed by ".json".
    */
    explicit SettingsStore (const juce::String& applicationIdentifier);

    const juce::File& getFile() const noexcept { return file; }

    /** Reads the file; whatever is missing or malformed takes its default,
        key by key. Never fails.
    */
    PersistentState load() const;

    /** Reads the file as this copy's starting point: the state load() gives,
        whose settings this copy then agrees with the file on. A file that
        cannot be read leaves the copy on the defaults, knowing none of the
        file's values.
    */
    PersistentState begin();

    /** How long (ms) refresh() waits before it tries a failed write again. */
    static constexpr double writeRetryInterval = 1000.0;

    /** Name of the lock that makes a save one read-merge-write of the file. */
    static constexpr const char* lockName = "VELMOR-Settings-v1";

    /** Key of the settings file listing the settings whose values are
        defaults written by a copy that could not read the file.
    */
    static constexpr const char* unknownSettingsKey = "unknownSettings";

    /** Saves the state: this copy's placements and pin, the settings this copy
        changed since it last agreed with the file, and the file's settings for
        everything else (normalised); the first save of a store that never
        read the file (no begin()) writes the state's settings whole. While
        the file cannot be read, nothing is written until this copy's
        settings change. Returns false when the lock was not available within
        the wait, or the file could not be read and nothing changed (the save
        is then owed, and refresh() writes it once it can), or the write
        failed (the next save tries again, and refresh() once
        writeRetryInterval has passed); the previous file then stays.
    */
    bool save (const PersistentState& state, UserInterProcessLock::Wait wait = {});

    /** Checks the file (one stat while nothing has changed) and returns the
        settings this copy should show when they differ from the state's: the
        file's settings, with this copy's pin and the changes it could not
        save yet. An owed save is tried first; while it fails nothing is taken
        from the file. Nothing is returned before begin() or the first save,
        nor while the file cannot be read; settings the file names as
        unknown keep this copy's values (and this copy owes the file a save
        that writes them back).
    */
    std::optional<Settings> refresh (const PersistentState& state);

    /** The settings in which the fields changed from base to mine take mine,
        the others theirs; border and label count as one choice, and the pin
        is mine. Normalised.
    */
    static Settings merge (const Settings& base, const Settings& mine, const Settings& theirs);

    /** The settings object of a parsed settings file, key by key, normalised;
        the defaults when the root is not an object.
    */
    static Settings settingsFromVar (const juce::var& root);

    /** Where the text of an unreadable file goes when a save replaces it:
        beside the file, its name followed by ".unreadable".
    */
    juce::File getUnreadableCopy() const;

    static juce::var placementToVar (const SavedPlacement& placement);
    static SavedPlacement placementFromVar (const juce::var& value);

    /** Maps a saved placement (or the fallback when it is not valid) onto the
        displays: at most the user area's size, at least `margin` pixels of it
        on the display horizontally, its top edge not above the user area and
        at least `margin` pixels above the user area's bottom. With no display
        at all the fallback comes back unchanged.
    */
    static juce::Rectangle<int> recoverToDisplays (const SavedPlacement& placement, juce::Rectangle<int> fallback,
                                                   int margin, const DisplayList& displays);

    /** The same, with the desktop's current displays. */
    static juce::Rectangle<int> recoverToDisplays (const SavedPlacement& placement, juce::Rectangle<int> fallback,
                                                   int margin);

private:
    /** One bit for each choice a copy may know the user's value of or not:
        each setting, with border and label as one choice (the panel never
        lets both be off), and the pin. */
    enum Choice : unsigned
    {
        ghostScaleChoice = 1u << 0,
        borderWidthChoice = 1u << 1,
        labelFontSizeChoice = 1u << 2,
        animationChoice = 1u << 3,
        darkThemeChoice = 1u << 4,
        baseColourChoice = 1u << 5,
        borderAndLabelChoice = 1u << 6,
        pinChoice = 1u << 7,
        allChoices = (1u << 8) - 1
    };

    /** The choices in which two settings differ. */
    static unsigned choicesChanged (const Settings& from, const Settings& to);

    /** The settings with the given choices taken from another. */
    static Settings withChoices (Settings settings, const Settings& from, unsigned choices);

    /** The state a parsed settings file holds; the defaults when the root is not an object. */
    static PersistentState stateFromVar (const juce::var& root);

    /** The keys of the "settings" object that hold the given choices. */
    static juce::StringArray keysOf (unsigned choices);

    /** The choices a parsed file names as unknown. */
    static unsigned unknownChoicesOf (const juce::var& root);

    /** What tells one version of the file from another: every save moves a
        new file into place. */
    struct FileIdentity
    {
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = -1, modified = 0, changed = 0;

        bool operator== (const FileIdentity&) const;
        bool operator!= (const FileIdentity& other) const { return ! operator== (other); }
    };

    FileIdentity identity() const;

    /** Reads the file's settings into onDisk when the file changed since it
        was last seen; false when it cannot be read or holds no settings.
    */
    bool rereadIfChanged();
    bool write (const PersistentState& state, unsigned unknownChoices) const;

    juce::File file;
    UserInterProcessLock lock{ lockName };

    /** The settings this copy's engine last agreed with the file; what it holds
        beyond them are its own changes. Unknown until begin() or the first save. */
    std::optional<Settings> agreed;

    /** The settings of the file as this copy last read or wrote it, and which
        version of the file that was. */
    Settings onDisk;
    FileIdentity seen;

    /** The choices of onDisk that are the user's, not defaults this copy
        took for want of a readable file. */
    unsigned known = allChoices;

    /** The file as last seen: a regular file that could not be read. */
    bool unreadable = false;

    bool saveOwed = false;

    /** Since when (ms) a write that failed is owed. */
    std::optional<double> writeOwedSince;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

} // namespace VELMOR
