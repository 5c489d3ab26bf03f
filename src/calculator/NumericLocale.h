#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** How the user's locale writes numbers (LC_NUMERIC), asked of the C
    library without changing the program's own locale: the files the program
    writes keep the point whatever the user's locale.
*/
class NumericLocale final
{
public:
    /** The decimal separator of the locale named (a locale name such as
        "de_DE.UTF-8"); '.' where the name is empty or the locale unknown.
    */
    static juce::juce_wchar decimalSeparatorOf (const juce::String& localeName);

    /** The name of the user's numeric locale: LC_ALL, else LC_NUMERIC, else
        LANG, as the C library chooses it.
    */
    static juce::String userLocaleName();

    /** Whether the user's locale writes decimals with a comma. */
    static bool writesDecimalComma();
};

} // namespace VELMOR
