#include "JsonText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

namespace VELMOR
{
namespace
{

/** Digits JUCE's parser gathers into a 64-bit integer before it looks for a
    fraction or an exponent: 18 always fit.
*/
constexpr size_t safeIntegerDigits = 18;

/** Digits of an exponent JUCE gathers into an int: 9 always fit. */
constexpr size_t safeExponentDigits = 9;

bool isDigit (unsigned char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isNumberCharacter (unsigned char c) noexcept
{
    return isDigit (c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

/** The length of the well-formed UTF-8 sequence at s (RFC 3629: no overlong
    forms, no surrogates, nothing above U+10FFFF), or 0 when there is none.
*/
size_t utf8SequenceLength (const unsigned char* s, size_t available) noexcept
{
    const auto lead = s[0];

    if (lead < 0x80)
        return 1;

    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    else
        return 0;

    if (lead == 0xe0)
        low = 0xa0;
    else if (lead == 0xed)
        high = 0x9f;
    else if (lead == 0xf0)
        low = 0x90;
    else if (lead == 0xf4)
        high = 0x8f;

    if (available < length || s[1] < low || s[1] > high)
        return 0;

    for (size_t k = 2; k < length; ++k)
        if ((s[k] & 0xc0) != 0x80)
            return 0;

    return length;
}

/** The index just after the string that starts with the quote at `start`, or
    0 when it is not closed or holds a NUL byte or invalid UTF-8. A backslash
    escapes the character after it, as in JUCE's parser.
*/
size_t endOfString (const unsigned char* data, size_t size, size_t start) noexcept
{
    const auto quote = data[start];

    for (auto i = start + 1; i < size;)
    {
        const auto c = data[i];

        if (c == 0)
            return 0;

        if (c == quote)
            return i + 1;

        if (c == '\\')
        {
            if (++i >= size || data[i] == 0)
                return 0;
        }

        const auto length = utf8SequenceLength (data + i, size - i);

        if (length == 0)
            return 0;

        i += length;
    }

    return 0;
}

/** True for a number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? */
bool isWellFormedNumber (const unsigned char* p, const unsigned char* end) noexcept
{
    auto digits = [&]
    {
        const auto first = p;

        while (p < end && isDigit (*p))
            ++p;

        return p != first;
    };

    if (p < end && *p == '-')
        ++p;

    if (p < end && *p == '0')
        ++p;
    else if (! digits())
        return false;

    if (p < end && *p == '.')
    {
        ++p;

        if (! digits())
            return false;
    }

    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;

        if (p < end && (*p == '+' || *p == '-'))
            ++p;

        if (! digits())
            return false;
    }

    return p == end;
}

/** Roughly the decimal exponent of a well-formed number (its value is about
    10 to this power), saturating far beyond the range of a double; used only
    to tell an overflow from an underflow.
*/
long long decimalMagnitude (const unsigned char* p, const unsigned char* end) noexcept
{
    constexpr long long saturation = 1000000000LL;
    long long magnitude = 0;

    if (*p == '-')
        ++p;

    bool significant = false;

    for (; p < end && isDigit (*p); ++p)
        if (significant || *p != '0')
        {
            significant = true;
            magnitude = std::min (magnitude + 1, saturation);
        }

    if (p < end && *p == '.')
        for (++p; p < end && isDigit (*p) && ! significant; ++p)
        {
            if (*p != '0')
                significant = true;
            else
                magnitude = std::max (magnitude - 1, -saturation);
        }

    while (p < end && *p != 'e' && *p != 'E')
        ++p;

    if (p == end)
        return magnitude;

    ++p;
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    long long exponent = 0;

    for (; p < end; ++p)
        exponent = std::min (exponent * 10 + (*p - '0'), saturation);

    return magnitude + (negative ? -exponent : exponent);
}

/** A short text with the value of a well-formed number, which JUCE's parser
    reads without overflowing, or nothing when the number cannot be read.
*/
std::optional<std::string> shortForm (const unsigned char* begin, const unsigned char* end)
{
    const auto* first = reinterpret_cast<const char*> (begin);
    const auto* last = reinterpret_cast<const char*> (end);
    const bool negative = *begin == '-';

    double value = 0.0;
    const auto [stop, error] = std::from_chars (first, last, value);

    if (error == std::errc::result_out_of_range)
    {
        if (decimalMagnitude (begin, end) > 0)
            return std::string (negative ? "-1e999" : "1e999");

        return std::string (negative ? "-0.0" : "0.0");
    }

    if (error != std::errc() || stop != last)
        return {};

    if (value == 0.0)
        return std::string (negative ? "-0.0" : "0.0");

    char buffer[64];
    const auto written = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::scientific);

    if (written.ec != std::errc())
        return {};

    return std::string (buffer, written.ptr);
}

} // namespace

std::optional<juce::String> JsonText::prepare (const char* text, size_t size)
{
    if (text == nullptr || size > (size_t) INT_MAX)
        return {};

    const auto* data = reinterpret_cast<const unsigned char*> (text);
    size_t start = 0;

    if (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf)
        start = 3;

    std::string rewritten;
    bool hasRewrites = false;
    size_t copied = start;
    int depth = 0;

    for (auto i = start; i < size;)
    {
        const auto c = data[i];

        if (c == 0)
            return {};

        if (c == '"' || c == '\'')
        {
            i = endOfString (data, size, i);

            if (i == 0)
                return {};

            continue;
        }

        if (c == '[' || c == '{')
        {
            if (++depth > maximumDepth)
                return {};

            ++i;
            continue;
        }

        if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
            ++i;
            continue;
        }

        // JUCE takes whatever follows a minus sign as the first digit.
        if (c == '-' && (i + 1 >= size || ! isDigit (data[i + 1])))
            return {};

        if (! isDigit (c))
        {
            const auto length = utf8SequenceLength (data + i, size - i);

            if (length == 0)
                return {};

            i += length;
            continue;
        }

        auto runEnd = i;

        while (runEnd < size && isDigit (data[runEnd]))
            ++runEnd;

        auto beforeRun = i;

        if (beforeRun > start && (data[beforeRun - 1] == '+' || data[beforeRun - 1] == '-'))
            --beforeRun;

        const bool isExponent = beforeRun > start && (data[beforeRun - 1] == 'e' || data[beforeRun - 1] == 'E');
        const auto runLength = runEnd - i;

        if (runLength <= safeIntegerDigits && ! (isExponent && runLength > safeExponentDigits))
        {
            i = runEnd;
            continue;
        }

        auto tokenStart = i;
        auto tokenEnd = runEnd;

        while (tokenStart > start && isNumberCharacter (data[tokenStart - 1]))
            --tokenStart;

        while (tokenEnd < size && isNumberCharacter (data[tokenEnd]))
            ++tokenEnd;

        if (tokenStart < copied || ! isWellFormedNumber (data + tokenStart, data + tokenEnd))
            return {};

        const auto replacement = shortForm (data + tokenStart, data + tokenEnd);

        if (! replacement)
            return {};

        rewritten.append (text + copied, tokenStart - copied);
        rewritten += *replacement;
        copied = tokenEnd;
        hasRewrites = true;
        i = tokenEnd;
    }

    if (! hasRewrites)
        return juce::String::fromUTF8 (text + start, (int) (size - start));

    rewritten.append (text + copied, size - copied);
    return juce::String::fromUTF8 (rewritten.data(), (int) rewritten.size());
}

} // namespace VELMOR
