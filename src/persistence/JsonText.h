#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace VELMOR
{

/** The checks the text of a JSON file passes before juce::JSON sees it.

    JUCE's parser recurses once per nesting level, reads past the end of a
    truncated UTF-8 sequence and overflows integers while it reads long
    numbers. The text given to it here is therefore valid UTF-8 without NUL
    bytes, nested no deeper than maximumDepth, and holds no number whose digits
    could overflow: such a number, when it is a well-formed JSON number, is
    replaced by the nearest double written in a short form (infinity for one
    beyond the range of a double, zero for one too small), so that its value
    still reaches the reader.
*/
class JsonText
{
public:
    /** Arrays and objects nested deeper than this make a text malformed. */
    static constexpr int maximumDepth = 64;

    /** The text to hand to juce::JSON::parse, or nothing when the bytes are
        malformed: invalid UTF-8, a NUL byte, nesting deeper than maximumDepth,
        a "-" not followed by a digit outside a string, or a long run of digits
        that is not part of a well-formed number. A leading UTF-8 byte order
        mark is dropped.
    */
    static std::optional<juce::String> prepare (const char* data, size_t size);
};

} // namespace VELMOR
