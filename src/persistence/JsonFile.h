#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** The one way the program reads and writes its JSON files. */
class JsonFile
{
public:
    /** The parsed content of a file, or a void var when there is no regular
        file at that path or its text is not JSON.
    */
    static juce::var read (const juce::File& file);

    /** Writes a value as one line of JSON (line endings "\r\n") to the given
        temporary sibling, then puts the temporary in place of the target with
        a single rename, so a reader finds either the old file or the new one,
        never none. Creates missing folders first. Returns true only when the
        new file is in place; a temporary whose rename failed is left behind.
    */
    static bool write (const juce::File& target, const juce::var& value, const juce::File& temporary);
};

} // namespace VELMOR
