#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** What the calculator keeps between runs: whether it comes back with its
    last display, and that display ("0" while the calculator shows an error).
*/
struct CalculatorPreferences
{
    bool previousDisplay = true;
    juce::String lastDisplay{ "0" };
};

} // namespace VELMOR
