#pragma once

#include "CalculatorPreferences.h"

namespace VELMOR
{

/** The calculator preferences file, application-data folder / "VELMOR" /
    "Calculator" / "org.velmor.calculator.json", shared by every running copy
    (the last writer wins). Reading never fails; each save writes a uniquely
    named temporary sibling and then puts it in place of the file in one step,
    so a reader sees either the old file or the new one.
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

    /** Writes the preferences. A folder that cannot be created or a file that
        cannot be written or replaced leaves the previous file as it was and is
        not reported.
    */
    void save (const CalculatorPreferences& preferences) const;

private:
    juce::File file;
};

} // namespace VELMOR
