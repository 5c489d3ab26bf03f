#pragma once

#include "CalculatorPreferences.h"

#include <optional>

namespace VELMOR
{

/** The calculator preferences file, application-data folder / "VELMOR" /
    "Calculator" / "org.velmor.calculator.json", shared by every running copy
    (the last writer wins). Reading never fails; each save writes a uniquely
    named temporary sibling and then puts it in place of the file in one step,
    so a reader sees either the old file or the new one.

    A file that cannot be read (a typo, or empty while an editor rewrites it)
    may hold the user's values: a copy that could not read it runs on the
    defaults, saves nothing over it until its user changes something, and
    then writes only what changed, keeping the old text beside the file
    (getUnreadableCopy()).
*/
class CalculatorPreferencesStore
{
public:
    /** The store for the user's preferences file. */
    CalculatorPreferencesStore();

    /** A store for another file, e.g. in a test's folder. */
    explicit CalculatorPreferencesStore (juce::File fileToUse);

    const juce::File& getFile() const noexcept { return file; }

    /** Reads the file. A missing, unreadable or malformed file gives the
        defaults (previous display on, last display "0"); an absent key keeps
        its default. Never fails.
    */
    CalculatorPreferences load() const;

    /** Reads the file as this copy's starting point: what load() gives, and
        from then on the values its saves compare with. A regular file that
        cannot be read leaves the copy knowing none of its values.
    */
    CalculatorPreferences begin();

    /** Writes the preferences. Values this copy does not know (it could not
        read the file) and did not change are taken from the file as it is,
        or left out; while the file cannot be read, nothing is written unless
        something changed since begin() or the last save. A folder that cannot
        be created or a file that cannot be written or replaced leaves the
        previous file as it was and is not reported.
    */
    void save (const CalculatorPreferences& preferences);

    /** Where the text of an unreadable file goes when a save replaces it:
        beside the file, its name followed by ".unreadable".
    */
    juce::File getUnreadableCopy() const;

private:
    juce::File file;

    /** What this copy last read or wrote; unknown without begin(). */
    std::optional<CalculatorPreferences> agreed;
    bool knowsPreviousDisplay = true;
    bool knowsLastDisplay = true;
};

} // namespace VELMOR
