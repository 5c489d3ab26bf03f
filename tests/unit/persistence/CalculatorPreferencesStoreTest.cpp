/*
 * Checks that the calculator's display state survives a save and a load, and that a missing,
 * damaged or odd file yields usable preferences. Tests put text, or a folder, at the fixed path of
 * the file, call a store, and then look at the values and at what is left on disk. State passes
 * between stores through the file, so most tests make new ones freely. The last test is different:
 * what begin returned matters to later saves, so these must go through the same store. Several
 * tests count on starting without a VELMOR folder.
 */
#include "persistence/CalculatorPreferencesStore.h"

#include "FileWatch.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

juce::File calculatorFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VELMOR")
        .getChildFile ("Calculator");
}

// Spelled out here instead of being asked of the store, so that the first test can notice a
// changed location.
juce::File preferencesFile()
{
    return calculatorFolder().getChildFile ("org.velmor.calculator.json");
}

// Goes around the store to plant any text at all. A failed assertion ends only this helper, not
// the test that called it.
void writeFile (const juce::String& text)
{
    ASSERT_TRUE (calculatorFolder().createDirectory().wasOk());
    ASSERT_TRUE (preferencesFile().replaceWithText (text));
}

// The values that stand in for anything that cannot be read.
void expectDefaults (const CalculatorPreferences& preferences)
{
    EXPECT_TRUE (preferences.previousDisplay);
    EXPECT_EQ (preferences.lastDisplay, "0");
}

//==============================================================================
TEST (CalculatorPreferencesStoreTest, LivesInTheUsersCalculatorFolder)
{
    EXPECT_EQ (CalculatorPreferencesStore().getFile(), preferencesFile());
}

TEST (CalculatorPreferencesStoreTest, SavesOneLineInKeyOrderAndReadsItBack)
{
    CalculatorPreferencesStore store;
    CalculatorPreferences preferences;
    // Both values differ from the defaults, so a load that quietly fell back would be noticed.
    preferences.previousDisplay = false;
    preferences.lastDisplay = "-3.3333333333e+3";

    store.save (preferences);

    // Compares the whole content of the file, so a line break at the end or a changed order of
    // keys would fail.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (preferencesFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), R"({"version": 1, "previousDisplay": false, "lastDisplay": "-3.3333333333e+3"})");

    const auto loaded = store.load();
    EXPECT_FALSE (loaded.previousDisplay);
    EXPECT_EQ (loaded.lastDisplay, preferences.lastDisplay);
}

TEST (CalculatorPreferencesStoreTest, UnusableFilesReadAsDefaults)
{
    CalculatorPreferencesStore store;
    // The first case is no file at all.
    expectDefaults (store.load());

    // Empty, not JSON, cut off, the wrong type at the top level, and objects without either key.
    // The cut-off object does show a readable false, but nothing may be taken from text that does
    // not parse as a whole.
    for (const auto* text : { "", "not json", "{\"previousDisplay\": false", "[false, \"7\"]", "null", "\"7\"", "12.5",
                              "{\"version\": 1}", "{}" })
    {
        SCOPED_TRACE (text);
        writeFile (text);
        expectDefaults (store.load());
    }

    // A folder under the file's name can be opened no more than a missing file.
    ASSERT_TRUE (preferencesFile().deleteFile());
    ASSERT_TRUE (preferencesFile().createDirectory().wasOk());
    expectDefaults (store.load());

    // A store without any path must still load.
    expectDefaults (CalculatorPreferencesStore (juce::File()).load());
}

TEST (CalculatorPreferencesStoreTest, ConvertsValuesOfOtherTypes)
{
    struct Case
    {
        const char* json;
        bool previousDisplay;
        const char* lastDisplay;
    };

    // Numbers count as true unless zero, even 1e400, which is too large for a double. "yes" and
    // "no" are understood, numbers become text, and spaces are kept. A null is not a missing key:
    // null gives false and an empty text, while a missing key leaves the default, as the "0" in
    // the first case shows. An odd version does not spoil the rest.
    for (const auto& c :
         { Case{ R"({"previousDisplay": 0})", false, "0" }, Case{ R"({"previousDisplay": 1})", true, "0" },
           Case{ R"({"previousDisplay": "yes", "lastDisplay": 12.5})", true, "12.5" },
           Case{ R"({"previousDisplay": "no", "lastDisplay": -7})", false, "-7" },
           Case{ R"({"previousDisplay": 1e400, "lastDisplay": "Error"})", true, "Error" },
           Case{ R"({"previousDisplay": null, "lastDisplay": null})", false, "" },
           Case{ R"({"version": "x", "lastDisplay": "  42 "})", true, "  42 " } })
    {
        SCOPED_TRACE (c.json);
        writeFile (c.json);

        const auto loaded = CalculatorPreferencesStore().load();
        EXPECT_EQ (loaded.previousDisplay, c.previousDisplay);
        EXPECT_EQ (loaded.lastDisplay, juce::String (c.lastDisplay));
    }
}

TEST (CalculatorPreferencesStoreTest, HostileFileIsReadAndTheNextSaveWritesAValidFile)
{
    const auto longText = juce::String::repeatedString ("9", 200000);
    // The extra key holds numbers beyond the range of a double; the keys that matter must still be
    // read, and the long text must arrive uncut.
    writeFile (R"({"previousDisplay": false, "lastDisplay": ")" + longText + "\", \"extra\": [1e400, -1e400, {}]}");

    CalculatorPreferencesStore store;
    auto loaded = store.load();
    EXPECT_FALSE (loaded.previousDisplay);
    EXPECT_EQ (loaded.lastDisplay, longText);

    loaded.lastDisplay = "5";
    store.save (loaded);

    EXPECT_TRUE (juce::JSON::parse (preferencesFile()).isObject());
    EXPECT_EQ (store.load().lastDisplay, "5");
}

TEST (CalculatorPreferencesStoreTest, SaveCreatesMissingFoldersAndLeavesNoTemporaries)
{
    // Without this the test could not show that saving creates the folders.
    ASSERT_FALSE (calculatorFolder().getParentDirectory().exists());

    CalculatorPreferencesStore store;
    CalculatorPreferences preferences;
    preferences.lastDisplay = "1";
    store.save (preferences);
    preferences.lastDisplay = "2";
    // The first save creates the file and the second replaces it; neither may leave a temporary
    // name in the folder.
    store.save (preferences);

    EXPECT_EQ (test::namesIn (calculatorFolder()), "org.velmor.calculator.json");
    EXPECT_EQ (store.load().lastDisplay, "2");
}

TEST (CalculatorPreferencesStoreTest, SaveReplacesAnEmptyFolderStandingInPlaceOfTheFile)
{
    // Creates a folder under the file's own name. Being empty it can be replaced, unlike the one
    // in the next test.
    ASSERT_TRUE (preferencesFile().createDirectory().wasOk());

    CalculatorPreferences preferences;
    preferences.lastDisplay = "8";
    CalculatorPreferencesStore().save (preferences);

    EXPECT_TRUE (preferencesFile().existsAsFile());
    EXPECT_EQ (CalculatorPreferencesStore().load().lastDisplay, "8");
}

TEST (CalculatorPreferencesStoreTest, SaveThatCannotReplaceTheFileLeavesNoTemporaryBehind)
{
    // A folder with content cannot be replaced by the file.
    ASSERT_TRUE (preferencesFile().getChildFile ("keep").create().wasOk());

    CalculatorPreferencesStore store;
    // Repeated, so that leftovers of failed saves would show up beside the folder.
    for (int i = 0; i < 3; ++i)
        store.save ({});

    EXPECT_EQ (test::namesIn (calculatorFolder()), "org.velmor.calculator.json");
    EXPECT_TRUE (preferencesFile().getChildFile ("keep").existsAsFile());
}

TEST (CalculatorPreferencesStoreTest, SaveWhoseFolderCannotBeCreatedWritesNothing)
{
    const auto blocker = calculatorFolder();
    // Creates an empty file under the name of the Calculator folder, so the folder cannot be made.
    ASSERT_TRUE (blocker.create().wasOk());

    CalculatorPreferencesStore().save ({});

    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.getSize(), 0);
    EXPECT_EQ (test::namesIn (blocker.getParentDirectory()), "Calculator");
}

TEST (CalculatorPreferencesStoreTest, ReaderNeverFindsTheFileMissingWhileSaving)
{
    CalculatorPreferencesStore store;
    CalculatorPreferences preferences;
    // The file has to exist before the watch begins, or the first looks would count as missing.
    store.save (preferences);

    int counter = 0;
    // A save that deleted the old file before putting the new one in place would leave a gap for
    // the reader to find.
    const auto missing = test::timesFoundMissing (preferencesFile(), 300,
                                                  [&]
                                                  {
                                                      preferences.lastDisplay = juce::String (++counter);
                                                      store.save (preferences);
                                                  });

    EXPECT_EQ (missing, 0);
    // The counter's last value shows that all 300 saves ran and that the last one won.
    EXPECT_EQ (store.load().lastDisplay, "300");
}

TEST (CalculatorPreferencesStoreTest, ACopyThatCouldNotReadTheFileWritesOnlyWhatItsUserChanged)
{
    // The closing brace is missing, so the text does not parse.
    writeFile (R"({"previousDisplay": false, "lastDisplay": "7")");
    CalculatorPreferencesStore blind;
    auto preferences = blind.begin();
    expectDefaults (preferences);
    // Nothing has changed since begin, so the save must leave the damaged text exactly as it is
    // and not cover it with defaults.
    blind.save (preferences);
    EXPECT_EQ (preferencesFile().loadFileAsString(), R"({"previousDisplay": false, "lastDisplay": "7")");

    // Another copy has written the file meanwhile (keeping the text it
    // replaced); this one's display changes: the previous-display choice it
    // never knew stays the file's.
    CalculatorPreferencesStore().save ({ false, "7" });
    EXPECT_EQ (blind.getUnreadableCopy().loadFileAsString(), R"({"previousDisplay": false, "lastDisplay": "7")");
    // Only the display now differs from what begin returned. The other field is still the default
    // true, which the user never chose, so the false in the file must win.
    preferences.lastDisplay = "42";
    blind.save (preferences);
    const auto saved = CalculatorPreferencesStore().load();
    EXPECT_FALSE (saved.previousDisplay);
    EXPECT_EQ (saved.lastDisplay, "42");
}

} // namespace
} // namespace VELMOR
