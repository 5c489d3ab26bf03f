#include "JsonFile.h"

namespace VELMOR
{

juce::var JsonFile::read (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return juce::JSON::parse (file);
}

bool JsonFile::write (const juce::File& target, const juce::var& value, const juce::File& temporary)
{
    if (target.getParentDirectory().createDirectory().failed())
        return false;

    if (! temporary.replaceWithText (juce::JSON::toString (value, true, 15), false, false, "\r\n"))
        return false;

    // moveFileTo would delete the old file first, leaving a moment without one.
    return temporary.replaceFileIn (target);
}

} // namespace VELMOR
