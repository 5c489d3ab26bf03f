#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** The global ghost file: the last "ghost every copy" command, stamped with the
    wall-clock time at which it was issued. Only the newest command exists.
*/
class GlobalGhostFile
{
public:
    /** The "issuedAt" stamp of the file, in seconds since 1970-01-01 UTC.
        0 when there is no regular file, when it is malformed or not a JSON
        object, or when "issuedAt" is missing, not a JSON number or not finite.
        The "command" is not looked at.
    */
    static double readStamp (const juce::File& file);

    /** Replaces the file with {"command": "ghost-all", "issuedAt": issuedAt},
        through a temporary sibling of its own (the file's name, ".tmp-" and a
        fresh UUID). Returns true only when the new file is in place.
    */
    static bool write (const juce::File& file, double issuedAt);
};

} // namespace VELMOR
