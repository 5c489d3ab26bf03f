/*
 * Checks how the bus address is chosen from three places, in order of preference: the environment,
 * the root window and the session bus. The root window is passed as a function, so that it can be
 * looked up only when needed, which the second test makes sure of.
 */
#include "a11y/AtspiBusAddress.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

TEST (AtspiBusAddressTest, TheEnvironmentThenTheRootWindowThenTheSessionBusOnlyWhereItIsSet)
{
    // The first three fields are what each place offers, the last two the result expected from it.
    struct Case
    {
        const char* environment;
        const char* rootWindow;
        const char* session;
        const char* accessibilityBus;
        const char* sessionBus;
    };

    // The first row shows the environment winning over both others. In the third a blank
    // environment counts as unset, and the spaces and line break around the root window's address
    // are trimmed. The session bus is used only in the fourth, where nothing else is set, and it
    // is reported in a field of its own. In the last row both results stay empty.
    const Case cases[]{
        { "unix:path=/a", "unix:path=/b", "unix:path=/s", "unix:path=/a", "" },
        { "", "unix:path=/b", "unix:path=/s", "unix:path=/b", "" },
        { "  ", " unix:path=/b\n", "", "unix:path=/b", "" },
        { "", "", "unix:path=/s", "", "unix:path=/s" },
        { "", "", "", "", "" },
    };

    for (const auto& c : cases)
    {
        // Names the three inputs in a failure, since the rows share the same checks.
        SCOPED_TRACE (juce::String (c.environment) + " | " + c.rootWindow + " | " + c.session);
        const auto source = AtspiBusAddress::choose (
            c.environment, [&] { return juce::String (c.rootWindow); }, c.session);
        EXPECT_EQ (source.accessibilityBus, c.accessibilityBus);
        EXPECT_EQ (source.sessionBus, c.sessionBus);
    }
}

TEST (AtspiBusAddressTest, TheRootWindowIsNotAskedWhenTheEnvironmentAnswers)
{
    // Set by the function below if it is called at all.
    bool asked = false;
    const auto source = AtspiBusAddress::choose (
        "unix:path=/a",
        [&]
        {
            asked = true;
            // An empty answer would not change the result, so only the flag can show that the
            // function was called.
            return juce::String();
        },
        "");
    EXPECT_FALSE (asked);
    EXPECT_FALSE (source.isEmpty());
}

} // namespace
} // namespace VELMOR
