/*
 * Finds the user's numeric locale from the environment and reads its decimal separator through a
 * temporary locale object, leaving the global locale untouched.
 */
#include "NumericLocale.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace VELMOR
{

juce::juce_wchar NumericLocale::decimalSeparatorOf (const juce::String& localeName)
{
    if (localeName.isEmpty())
        return '.';

    const auto locale = ::newlocale (LC_NUMERIC_MASK, localeName.toRawUTF8(), (locale_t) nullptr);

    if (locale == (locale_t) nullptr)
        return '.';

    // Copied into a String before the locale is freed, because the returned text may belong to it.
    const auto separator = juce::String::fromUTF8 (::nl_langinfo_l (RADIXCHAR, locale));
    ::freelocale (locale);
    return separator.length() == 1 ? separator[0] : juce::juce_wchar ('.');
}

juce::String NumericLocale::userLocaleName()
{
    // A variable set to an empty text counts as unset, and the next one is tried.
    for (const auto* variable : { "LC_ALL", "LC_NUMERIC", "LANG" })
        if (auto value = juce::SystemStats::getEnvironmentVariable (variable, {}); value.isNotEmpty())
            return value;

    return {};
}

bool NumericLocale::writesDecimalComma()
{
    return decimalSeparatorOf (userLocaleName()) == ',';
}

} // namespace VELMOR
