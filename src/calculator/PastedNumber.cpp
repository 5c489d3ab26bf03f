#include "calculator/PastedNumber.h"

namespace VELMOR
{
namespace
{

constexpr juce::juce_wchar minusSign = 0x2212;

bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isSign (juce::juce_wchar c) noexcept
{
    return c == '-' || c == minusSign;
}

/** The spaces that group thousands: a space, a no-break space (what office
    suites write) and a narrow no-break space (what French and other locales
    write), all read as a plain space.
*/
juce::String withPlainSpaces (juce::String text)
{
    return text.replaceCharacter (juce::juce_wchar (0x00A0), ' ').replaceCharacter (juce::juce_wchar (0x202F), ' ');
}

/** Digits grouped by a separator: a first group of one to three digits, then
    groups of exactly three. Gives the digits without separators, or nothing.
*/
std::optional<juce::String> ungrouped (const juce::String& text, juce::juce_wchar separator)
{
    juce::String digits;
    int groups = 0;
    int groupLength = 0;

    const auto groupIsValid = [&] { return groupLength >= 1 && groupLength <= 3 && (groups == 0 || groupLength == 3); };

    for (const auto c : text)
    {
        if (c == separator)
        {
            if (! groupIsValid())
                return std::nullopt;

            ++groups;
            groupLength = 0;
        }
        else if (isDigit (c))
        {
            digits << juce::String::charToString (c);
            ++groupLength;
        }
        else
        {
            return std::nullopt;
        }
    }

    if (groups == 0 || ! groupIsValid())
        return std::nullopt;

    return digits;
}

} // namespace

std::optional<PastedNumber> PastedNumber::parse (const juce::String& text)
{
    auto rest = withPlainSpaces (text).trim();
    PastedNumber number;

    if (rest.isNotEmpty() && isSign (rest[0]))
    {
        number.negative = true;
        rest = rest.substring (1);
    }

    const auto exponentStart = rest.indexOfAnyOf ("eE");

    if (exponentStart >= 0)
    {
        auto exponent = rest.substring (exponentStart + 1);
        rest = rest.substring (0, exponentStart);
        juce::String sign;

        if (exponent.isNotEmpty() && (isSign (exponent[0]) || exponent[0] == '+'))
        {
            sign = exponent[0] == '+' ? "" : "-";
            exponent = exponent.substring (1);
        }

        if (exponent.isEmpty() || ! exponent.containsOnly ("0123456789"))
            return std::nullopt;

        number.hasExponent = true;
        number.exponent = "e" + sign + exponent;
    }

    if (rest.containsChar (' '))
        return parseSpaceGrouped (rest, number);

    if (! rest.containsOnly ("0123456789.,") || ! rest.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto lastDot = rest.lastIndexOfChar ('.');
    const auto lastComma = rest.lastIndexOfChar (',');
    const auto dots = rest.length() - rest.removeCharacters (".").length();
    const auto commas = rest.length() - rest.removeCharacters (",").length();

    juce::String integerPart = rest;
    int decimalAt = -1;
    juce::juce_wchar grouping = 0;

    if (dots > 0 && commas > 0)
    {
        // Both: the last one written separates the decimals, the other groups.
        decimalAt = juce::jmax (lastDot, lastComma);
        grouping = decimalAt == lastDot ? ',' : '.';

        if ((grouping == ',' ? dots : commas) != 1)
            return std::nullopt;
    }
    else if (dots + commas == 1)
    {
        const auto separator = dots == 1 ? juce::juce_wchar ('.') : juce::juce_wchar (',');

        // A single comma between one to three digits and three more could be
        // either separator; the point is always the calculator's own.
        if (separator == ',' && ungrouped (rest, ',').has_value())
            return std::nullopt;

        decimalAt = dots == 1 ? lastDot : lastComma;
    }
    else if (dots > 1)
    {
        grouping = '.';
    }
    else if (commas > 1)
    {
        grouping = ',';
    }

    if (decimalAt >= 0)
    {
        number.hasPoint = true;
        number.fractionDigits = rest.substring (decimalAt + 1);
        integerPart = rest.substring (0, decimalAt);

        if (! number.fractionDigits.containsOnly ("0123456789"))
            return std::nullopt;
    }

    if (grouping != 0)
    {
        const auto digits = ungrouped (integerPart, grouping);

        if (! digits.has_value())
            return std::nullopt;

        integerPart = *digits;
    }

    if (! integerPart.containsOnly ("0123456789"))
        return std::nullopt;

    number.integerDigits = integerPart;
    return number;
}

std::optional<PastedNumber> PastedNumber::parseSpaceGrouped (const juce::String& digits, PastedNumber number)
{
    // Thousands grouped by spaces: the one point or comma, if any, after the
    // last group separates the decimals.
    if (! digits.containsOnly ("0123456789., "))
        return std::nullopt;

    const auto decimalAt = digits.indexOfAnyOf (".,");

    if (decimalAt >= 0 && digits.substring (decimalAt + 1).containsAnyOf (".,"))
        return std::nullopt;

    const auto integerPart = decimalAt >= 0 ? digits.substring (0, decimalAt) : digits;
    const auto ungroupedDigits = ungrouped (integerPart, ' ');

    if (! ungroupedDigits.has_value())
        return std::nullopt;

    number.integerDigits = *ungroupedDigits;

    if (decimalAt >= 0)
    {
        number.hasPoint = true;
        number.fractionDigits = digits.substring (decimalAt + 1);

        if (! number.fractionDigits.containsOnly ("0123456789"))
            return std::nullopt;
    }

    return number;
}

juce::String PastedNumber::plainText() const
{
    juce::String text;

    if (negative)
        text << "-";

    text << (integerDigits.isEmpty() ? juce::String ("0") : integerDigits);

    if (hasPoint)
        text << "." << fractionDigits;

    return text + exponent;
}

} // namespace VELMOR
