#pragma once

#include "PersistentState.h"

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** The settings file: the appearance settings and the saved window and ghost
    placements, shared by every running copy of the application (the last
    writer wins). Reading never fails; writing goes through a temporary sibling
    so a reader sees either the old file or the new one.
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

    /** Writes the whole state (settings normalised). A failure leaves the
        previous file in place and is not reported.
    */
    void save (const PersistentState& state) const;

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
    juce::File file;
};

} // namespace VELMOR
