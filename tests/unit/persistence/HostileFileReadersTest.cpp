/*
 * Feeds damaged files to the settings, preferences, occupancy and global ghost readers and expects
 * their defaults back, with the files left as they were until a save. The readers table pairs a
 * path with a well-formed text and a check for the default; the first test writes that text and
 * then damaged variants of it through put. The later tests cover saving over a damaged file and
 * turning JSON values into 64-bit integers, first through the registry's rows and then by calling
 * the conversion directly.
 */
#include "engine/GlobalGhostFile.h"
#include "occupancy/GhostRegistry.h"
#include "persistence/CalculatorPreferencesStore.h"
#include "persistence/JsonCoordinate.h"
#include "persistence/JsonFile.h"
#include "persistence/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace VELMOR
{
namespace
{

constexpr auto identifier = "org.velmor.calculator";
constexpr auto largest = std::numeric_limits<juce::int64>::max();
constexpr auto smallest = std::numeric_limits<juce::int64>::min();

juce::File globalGhostFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VELMOR")
        .getChildFile ("Core")
        .getChildFile ("global-ghost.json");
}

/** One of the program's readers: its file, a text it would take something
    from, and whether what it read is the default it gives for no file. The
    occupancy reader is the registry's, which rewrites the files only when it
    is destroyed, after the checks.
*/
struct Reader
{
    const char* name;
    // A function rather than a File, so the path is looked up when a test runs and not while the
    // table is built during static initialisation.
    std::function<juce::File()> file;
    // Has to hold a value other than the default, such as "7" where the default display is "0";
    // otherwise readsDefault could not tell a text that was used from one that was refused.
    std::string usableText;
    // The registry is passed for the occupancy row; the other rows ignore it and read through
    // their own store or function.
    std::function<bool (const GhostRegistry&)> readsDefault;
};

const Reader readers[] = {
    { "settings", [] { return SettingsStore (identifier).getFile(); }, R"({"settings": {"ghostScale": 0.3}})",
      [] (auto&) { return SettingsStore (identifier).load().settings.ghostScale == Settings().ghostScale; } },
    { "preferences", [] { return CalculatorPreferencesStore().getFile(); }, R"({"lastDisplay": "7"})",
      [] (auto&) { return CalculatorPreferencesStore().load().lastDisplay == "0"; } },
    { "occupancy", [] { return GhostRegistry::getLayoutFolder().getChildFile ("occupancy.json"); },
      R"([{"owner": "other", "x": 0, "y": 0, "width": 10, "height": 10}])",
      [] (const GhostRegistry& registry) { return registry.readEntries (registry.ghostFile).empty(); } },
    { "global ghost", globalGhostFile, R"({"command": "ghost-all", "issuedAt": 5})",
      [] (auto&) { return GlobalGhostFile::readStamp (globalGhostFile()) == 0.0; } },
};

// Returns void because GoogleTest's ASSERT macros need that. A failed ASSERT leaves this helper
// but not the test that called it.
void put (const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

TEST (HostileFileReadersTest, MalformedFilesReadAsDefaultsAndStayUntouched)
{
    const GhostRegistry registry (identifier);

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        const auto file = reader.file();

        // The reader does use this text when it is well-formed.
        put (file, reader.usableText);
        // Without this check a reader that ignored its file altogether would pass everything
        // below.
        ASSERT_FALSE (reader.readsDefault (registry));

        // In turn: a text longer than the size cap by its own length, very deep nesting, shallower
        // nesting that is still refused, and invalid UTF-8 after a complete value.
        const std::string malformed[] = {
            reader.usableText + std::string (JsonFile::maximumSize, ' '),
            std::string (200000, '[') + reader.usableText,
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[" + reader.usableText,
            // Text after the value is ignored by JUCE's parser: here it ends
            // in a truncated character.
            reader.usableText + " \xf0",
        };

        for (const auto& bytes : malformed)
        {
            put (file, bytes);
            EXPECT_TRUE (reader.readsDefault (registry));

            // Compared as raw bytes, since one of the texts is not valid UTF-8 and could not be
            // compared reliably as a string.
            juce::MemoryBlock after;
            ASSERT_TRUE (file.loadFileAsData (after));
            EXPECT_TRUE (after.matches (bytes.data(), bytes.size())) << "the reader changed the file";
        }
    }
}

TEST (HostileFileReadersTest, NextSaveReplacesAMalformedFile)
{
    SettingsStore settings (identifier);
    put (settings.getFile(), std::string (200000, '['));
    // The load gives defaults for the damaged text, and saving them must put a readable object in
    // its place.
    settings.save (settings.load());
    EXPECT_TRUE (JsonFile::read (settings.getFile()).isObject());

    CalculatorPreferencesStore preferences;
    put (preferences.getFile(), std::string (200000, '{'));
    preferences.save (preferences.load());
    EXPECT_EQ (preferences.load().lastDisplay, "0");
    EXPECT_TRUE (JsonFile::read (preferences.getFile()).isObject());
}

//==============================================================================
TEST (HostileFileReadersTest, OccupancyPidsSaturate)
{
    // Numbers beyond the 64-bit range end at the nearer bound, whether written as digits, with an
    // exponent or as quoted text: 1e300 gives largest, -1e300 smallest. Fractions are cut, so 12.9
    // gives 12, and null or an array gives 0.
    const struct
    {
        const char* pid;
        juce::int64 expected;
    } cases[] = {
        { "4242", 4242 },
        { "1e300", largest },
        { "-1e300", smallest },
        { "1e999", largest },
        { "123456789012345678901234567890", largest },
        { "-123456789012345678901234567890", smallest },
        { "9223372036854775807", largest },
        { "\"99999999999999999999999\"", largest },
        { "\"-99999999999999999999999\"", smallest },
        { "12.9", 12 },
        { "true", 1 },
        { "null", 0 },
        { "[1]", 0 },
    };

    GhostRegistry registry (identifier);
    std::string text = "[";

    for (const auto& c : cases)
        text += R"({"owner": "o", "width": 1, "height": 1, "pid": )" + std::string (c.pid) + "},";

    // Turns the comma after the last row into the closing bracket.
    text.back() = ']';
    put (registry.ghostFile, text);

    const auto rows = registry.readEntries (registry.ghostFile);
    // Has to stop the test on a mismatch, because the loop below uses the row's index for cases
    // too.
    ASSERT_EQ (rows.size(), std::size (cases));

    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].pid, cases[i].expected) << cases[i].pid;
}

TEST (HostileFileReadersTest, Int64ConversionSaturatesEveryKindOfValue)
{
    // 9223372036854774784 is 2^63 - 1024, the largest double below 2^63, and still converts
    // exactly. The next double, 2^63, is one more than largest and must saturate, as casting it
    // would be undefined. -2^63 is itself in range. Text is read up to the first character that is
    // no digit, so " -42px" gives -42.
    const struct
    {
        const char* name;
        juce::var value;
        juce::int64 expected;
    } cases[] = {
        { "int", -5, -5 },
        { "int64", juce::var (largest), largest },
        { "double truncates toward zero", -7.9, -7 },
        { "double just below 2^63", 9223372036854774784.0, 9223372036854774784LL },
        { "double 2^63", 9223372036854775808.0, largest },
        { "double -2^63", -9223372036854775808.0, smallest },
        { "infinity", std::numeric_limits<double>::infinity(), largest },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 0 },
        { "text", " -42px", -42 },
        { "text at the lower bound", "-9223372036854775808", smallest },
        { "text one past the upper bound", "9223372036854775808", largest },
        { "text without digits", "px", 0 },
        { "boolean", true, 1 },
        { "void", juce::var(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (JsonCoordinate::int64FromVar (c.value), c.expected) << c.name;

    // Coordinates go through the same conversion, then the coordinate limit.
    EXPECT_EQ (JsonCoordinate::fromVar ("-99999999999999999999"), -JsonCoordinate::limit);
    // Cut toward zero; rounding down would give -8.
    EXPECT_EQ (JsonCoordinate::fromVar (-7.9), -7);
}

} // namespace
} // namespace VELMOR
