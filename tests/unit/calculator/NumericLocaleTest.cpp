/*
 * Checks which decimal separator is reported for a locale name: a point for plain or unknown
 * names, a comma for a German locale compiled into a temporary folder.
 */
#include "calculator/NumericLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace VELMOR
{
namespace
{

TEST (NumericLocaleTest, AnUnknownOrPlainLocaleWritesAPoint)
{
    for (const auto* name : { "", "C", "POSIX", "C.UTF-8", "xx_YY.nothing" })
        EXPECT_EQ (NumericLocale::decimalSeparatorOf (name), '.') << name;
}

TEST (NumericLocaleTest, AGermanLocaleWritesAComma)
{
    // The locale is made for the test, as a user's system has it made.
    const auto folder = juce::File::createTempFile ("locales");
    ASSERT_TRUE (folder.createDirectory());
    const auto locale = folder.getChildFile ("de_DE.UTF-8");
    juce::ChildProcess localedef;
    const bool made =
        localedef.start (juce::StringArray{ "localedef", "-i", "de_DE", "-f", "UTF-8", locale.getFullPathName() }) &&
        localedef.waitForProcessToFinish (120000) && locale.exists();

    // LOCPATH makes glibc look for compiled locales in the folder, so it is set only around the
    // lookup.
    if (made)
    {
        ::setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
        EXPECT_EQ (NumericLocale::decimalSeparatorOf ("de_DE.UTF-8"), ',');
        ::unsetenv ("LOCPATH");
    }

    // Deleted before the skip, because GTEST_SKIP returns from the test at once.
    folder.deleteRecursively();

    if (! made)
        GTEST_SKIP() << "localedef could not make the de_DE locale";
}

} // namespace
} // namespace VELMOR
