/*
 * Tests how SettingsStore keeps a PersistentState in one JSON file under the user's application
 * data folder. Some tests save a state and load it back or compare the raw text; others write JSON
 * by hand, or parse it directly, and check what the reader makes of wrong types, out-of-range
 * numbers and broken files. The last group looks at the file system: missing folders, leftover
 * temporaries, two stores saving at once, and a reader polling during saves. Tests share the same
 * real path through settingsFile(), so several of them need a data folder in which nothing has
 * been saved yet.
 */
#include "persistence/SettingsStore.h"
#include "persistence/JsonFile.h"

#include "FileWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <functional>
#include <limits>

namespace VELMOR
{
namespace
{

constexpr auto identifier = "org.velmor.calculator";

juce::File coreFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VELMOR")
        .getChildFile ("Core");
}

juce::File settingsFile()
{
    // The name is spelled out rather than taken from the store, so these tests also pin where the
    // store puts its file: the identifier plus ".json".
    return coreFolder().getChildFile ("org.velmor.calculator.json");
}

// Puts raw text where the store will look, making the folder first. A failed ASSERT here leaves
// this helper alone; the calling test carries on with its next line.
void writeFile (const juce::String& text)
{
    ASSERT_TRUE (coreFolder().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile().replaceWithText (text));
}

// Uses EXPECT for each part, so one failure still reports whether the settings, the visible window
// or the ghost differ as well.
void expectSameState (const PersistentState& actual, const PersistentState& expected)
{
    EXPECT_TRUE (actual.settings == expected.settings);
    EXPECT_TRUE (actual.visible == expected.visible);
    EXPECT_TRUE (actual.ghost == expected.ghost);
}

// The valid flag is passed in rather than worked out from the size, so a table row can state an
// expected result such as a zero width with valid false.
SavedPlacement placement (juce::Rectangle<int> bounds, juce::Rectangle<int> displayBounds, double scale, bool valid)
{
    SavedPlacement result;
    result.bounds = bounds;
    result.displayBounds = displayBounds;
    result.displayScale = scale;
    result.valid = valid;
    return result;
}

//==============================================================================
TEST (SettingsStoreTest, RoundTripKeepsEveryValue)
{
    PersistentState state;
    // The numbers lie inside the ranges the reader clamps to (0.1 to 0.8, 1 to 5, 8 to 28); a
    // value outside them would come back changed and break the comparison.
    state.settings.ghostScale = 0.35;
    state.settings.borderWidth = 3.25;
    state.settings.borderEnabled = false;
    // The label stays on because the border is off: with both off, loading turns the border back
    // on, as the NeitherBorderNorLabel case expects.
    state.settings.labelEnabled = true;
    state.settings.labelFontSize = 17.5;
    state.settings.animationEnabled = false;
    state.settings.pinned = true;
    state.settings.darkTheme = false;
    // Fully transparent and with leading zeros, so its hex text is shorter than eight digits and
    // must still read back as the same colour.
    state.settings.baseColour = juce::Colour (0x0000ff00u);
    // Negative coordinates belong to a display left of the main one and have to survive the round
    // trip.
    state.visible = placement ({ -1200, 40, 420, 620 }, { -1920, 0, 1920, 1080 }, 1.25, true);
    state.ghost = placement ({ 100, 200, 210, 310 }, { 0, 0, 2560, 1440 }, 2.0, true);

    SettingsStore store (identifier);
    store.save (state);

    expectSameState (store.load(), state);
}

TEST (SettingsStoreTest, WritesOneLineWithTheKeysInOrder)
{
    PersistentState state;
    // Saturation and brightness are set away from 1.0 here, yet the expected text holds 1.0 for
    // both: the writer puts out fixed values for these two keys.
    state.settings.colorSaturation = 0.3;
    state.settings.colorBrightness = 2.0;
    // The leading zero is lost in the file: 0x0a0b0c0d is written as the seven digits "a0b0c0d".
    state.settings.baseColour = juce::Colour (0x0a0b0c0du);
    // The ghost is left alone, so the expected text also shows how an unset placement is written:
    // valid false, zero rectangles and scale 1.0.
    state.visible = placement ({ 10, 20, 300, 400 }, { 0, 0, 1920, 1080 }, 1.5, true);

    SettingsStore (identifier).save (state);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (settingsFile().loadFileAsData (bytes));
    // Compares the text as a whole, so key order, the space after each colon and comma, the ".0"
    // on whole doubles and the absence of a final newline are all part of the format. A new key or
    // a changed default has to be entered here too.
    EXPECT_EQ (
        bytes.toString(),
        juce::String (R"({"schemaVersion": 1, "timingProfile": "K2V-production-2026-08-05", )"
                      R"("settings": {"ghostScale": 0.5, "borderWidth": 2.0, "borderEnabled": true, )"
                      R"("labelEnabled": true, "labelFontSize": 12.0, "colorSaturation": 1.0, )"
                      R"("colorBrightness": 1.0, "animationEnabled": true, "pinned": false, )"
                      R"("darkTheme": true, "baseColour": "a0b0c0d"}, )"
                      R"("visible": {"valid": true, "bounds": {"x": 10, "y": 20, "width": 300, "height": 400}, )"
                      R"("displayBounds": {"x": 0, "y": 0, "width": 1920, "height": 1080}, "displayScale": 1.5}, )"
                      R"("ghost": {"valid": false, "bounds": {"x": 0, "y": 0, "width": 0, "height": 0}, )"
                      R"("displayBounds": {"x": 0, "y": 0, "width": 0, "height": 0}, "displayScale": 1.0}})"));
}

TEST (SettingsStoreTest, WritesTheDefaultColourAsLowercaseHex)
{
    SettingsStore (identifier).save ({});

    // Parses the file instead of comparing text, so this check depends on the colour value alone.
    // The first two digits, e6, are the alpha.
    const auto root = juce::JSON::parse (settingsFile());
    EXPECT_EQ (root["settings"]["baseColour"].toString(), "e659c7ff");
}

//==============================================================================
struct SettingsCase
{
    // Becomes part of the GoogleTest test name, so it must be unique within the table and made of
    // letters and digits.
    const char* name;
    // The value of the "settings" key alone; the test wraps it in the outer object. It need not be
    // an object itself, as the NotAnObject case shows.
    const char* settingsJson;
    // Edits a default Settings into the expected result. An empty function therefore means the
    // JSON must leave every default in place.
    std::function<void (Settings&)> expect;
};

class SettingsStoreSettingsTest : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P (SettingsStoreSettingsTest, ReadsKeyByKey)
{
    // Builds the whole file around the case. Version 99 differs from the 1 the store writes, so
    // each row also shows that another schema version does not stop the settings from being read.
    writeFile (juce::String (R"({"schemaVersion": 99, "settings": )") + GetParam().settingsJson + "}");

    Settings expected;
    GetParam().expect (expected);

    const auto state = SettingsStore (identifier).load();
    EXPECT_TRUE (state.settings == expected)
        << "ghostScale " << state.settings.ghostScale << ", borderWidth " << state.settings.borderWidth
        << ", labelFontSize " << state.settings.labelFontSize << ", baseColour " << state.settings.baseColour.toString()
        << ", borderEnabled " << state.settings.borderEnabled << ", labelEnabled " << state.settings.labelEnabled;
}

// A value of the wrong type is ignored and its default stays: "0.3" is not taken as a number, nor
// 0 or "false" as a boolean. Numbers of the right type are clamped instead. Border and label both
// off read as border on, label off. Colours are read leniently: "#" is skipped, "zz" gives 0,
// "123456789" keeps its last eight digits, and an empty string leaves the default.
INSTANTIATE_TEST_SUITE_P (
    Cases, SettingsStoreSettingsTest,
    ::testing::Values (
        SettingsCase{ "Empty", "{}", [] (Settings&) {} }, SettingsCase{ "NotAnObject", R"([0.3])", [] (Settings&) {} },
        SettingsCase{ "AllKeys",
                      R"({"ghostScale": 0.3, "borderWidth": 4, "borderEnabled": false, "labelEnabled": true,
                           "labelFontSize": 20, "colorSaturation": 0.5, "colorBrightness": 0.5,
                           "animationEnabled": false, "pinned": true, "darkTheme": false,
                           "baseColour": "ff000000"})",
                      [] (Settings& s)
                      {
                          // The file's 0.5 for saturation and brightness has no line here because
                          // both keys are expected to stay at their defaults. The label needs none
                          // either, since true is its default.
                          s.ghostScale = 0.3;
                          s.borderWidth = 4.0;
                          s.borderEnabled = false;
                          s.labelFontSize = 20.0;
                          s.animationEnabled = false;
                          s.pinned = true;
                          s.darkTheme = false;
                          s.baseColour = juce::Colour (0xff000000u);
                      } },
        SettingsCase{ "NumberGivenAsString", R"({"ghostScale": "0.3", "labelFontSize": "20"})", [] (Settings&) {} },
        SettingsCase{ "NumberGivenAsBoolean", R"({"borderWidth": true})", [] (Settings&) {} },
        SettingsCase{ "BooleanGivenAsNumberOrString",
                      R"({"borderEnabled": 0, "pinned": 1, "darkTheme": "false", "animationEnabled": null})",
                      [] (Settings&) {} },
        SettingsCase{ "ClampedHigh", R"({"ghostScale": 3, "borderWidth": 7.5, "labelFontSize": 40})",
                      [] (Settings& s)
                      {
                          // Each number is above its range and lands on the upper limit: 3 becomes
                          // 0.8, 7.5 becomes 5 and 40 becomes 28.
                          s.ghostScale = 0.8;
                          s.borderWidth = 5.0;
                          s.labelFontSize = 28.0;
                      } },
        SettingsCase{ "ClampedLow", R"({"ghostScale": 0.05, "borderWidth": 0, "labelFontSize": -4})",
                      [] (Settings& s)
                      {
                          // The lower limits, reached from a small positive number, zero and a
                          // negative one.
                          s.ghostScale = 0.1;
                          s.borderWidth = 1.0;
                          s.labelFontSize = 8.0;
                      } },
        SettingsCase{ "HugeNumbers",
                      R"({"ghostScale": 1e400, "borderWidth": -1e400, "labelFontSize": 9007199254740993})",
                      [] (Settings& s)
                      {
                          // 1e400 is beyond the range of a double, yet it must end at the limit on
                          // its side instead of being dropped: upper for 1e400, lower for -1e400.
                          // The font size is an integer too large for 32 bits and is clamped as
                          // well.
                          s.ghostScale = 0.8;
                          s.borderWidth = 1.0;
                          s.labelFontSize = 28.0;
                      } },
        SettingsCase{ "NeitherBorderNorLabel", R"({"borderEnabled": false, "labelEnabled": false})",
                      [] (Settings& s) { s.labelEnabled = false; } },
        SettingsCase{ "ColourWithHash", R"({"baseColour": "#FF112233"})",
                      [] (Settings& s) { s.baseColour = juce::Colour (0xff112233u); } },
        SettingsCase{ "ColourEmpty", R"({"baseColour": ""})", [] (Settings&) {} },
        SettingsCase{ "ColourWithoutHexDigits", R"({"baseColour": "zz"})",
                      [] (Settings& s) { s.baseColour = juce::Colour (0x00000000u); } },
        SettingsCase{ "ColourKeepsTheLastEightDigits", R"({"baseColour": "123456789"})",
                      [] (Settings& s) { s.baseColour = juce::Colour (0x23456789u); } }),
    [] (const ::testing::TestParamInfo<SettingsCase>& caseInfo) { return std::string (caseInfo.param.name); });

//==============================================================================
struct PlacementCase
{
    const char* name;
    const char* json;
    SavedPlacement expected;
};

class SettingsStorePlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P (SettingsStorePlacementTest, ReadsThePlacement)
{
    // Calls the static reader directly, so these cases need no file and no store.
    const auto read = SettingsStore::placementFromVar (juce::JSON::parse (GetParam().json));
    const auto& expected = GetParam().expected;

    EXPECT_EQ (read.bounds, expected.bounds);
    EXPECT_EQ (read.displayBounds, expected.displayBounds);
    // Exact comparison is intended: the scale is passed through without arithmetic, and infinity
    // equals itself, which the HugeNumbersAreLimited case relies on.
    EXPECT_EQ (read.displayScale, expected.displayScale);
    EXPECT_EQ (read.valid, expected.valid);
}

// Coordinates and sizes are held within plus or minus 16777216, so the table can name the bound
// instead of repeating the number.
constexpr int limit = 1 << 24;

// Unlike settings, coordinates convert from other types: 12.9 is cut to 12, "-7" gives -7, "30px"
// gives 30, true gives 1 and "NaN" gives 0. The scale is strict, so "2" as a string leaves 1.0,
// but it has no upper limit and 1e400 stays infinite. A placement counts as valid when the flag is
// set and both width and height are above zero; otherwise the rectangle is still returned as read,
// with valid false.
INSTANTIATE_TEST_SUITE_P (
    Cases, SettingsStorePlacementTest,
    ::testing::Values (
        PlacementCase{ "NotAnObject", "[1, 2]", placement ({}, {}, 1.0, false) },
        PlacementCase{ "Empty", "{}", placement ({}, {}, 1.0, false) },
        PlacementCase{ "Complete",
                       R"({"valid": true, "bounds": {"x": -5, "y": 6, "width": 7, "height": 8},
                            "displayBounds": {"x": 0, "y": 0, "width": 800, "height": 600}, "displayScale": 2})",
                       placement ({ -5, 6, 7, 8 }, { 0, 0, 800, 600 }, 2.0, true) },
        PlacementCase{ "ValidWithoutWidth", R"({"valid": true, "bounds": {"x": 1, "y": 2, "width": 0, "height": 8}})",
                       placement ({ 1, 2, 0, 8 }, {}, 1.0, false) },
        PlacementCase{ "ValidWithNegativeHeight",
                       R"({"valid": true, "bounds": {"x": 1, "y": 2, "width": 5, "height": -8}})",
                       placement ({ 1, 2, 5, -8 }, {}, 1.0, false) },
        PlacementCase{ "ValidAsNumberAndBoundsAsOtherTypes",
                       R"({"valid": 1, "bounds": {"x": 12.9, "y": "-7", "width": "30px", "height": true},
                            "displayBounds": "0, 0, 10, 10", "displayScale": "2"})",
                       placement ({ 12, -7, 30, 1 }, {}, 1.0, true) },
        PlacementCase{ "MissingCoordinatesReadZero",
                       R"({"valid": true, "bounds": {"width": 3, "height": 4}, "displayBounds": {"x": null}})",
                       placement ({ 0, 0, 3, 4 }, {}, 1.0, true) },
        PlacementCase{
            "HugeNumbersAreLimited",
            R"({"valid": true, "bounds": {"x": 1e300, "y": -1e300, "width": 1e400, "height": 9223372036854775807},
                            "displayBounds": {"x": "-2147483648", "y": "99999999999999999999999", "width": -1e400,
                                              "height": "NaN"}, "displayScale": 1e400})",
            placement ({ limit, -limit, limit, limit }, { -limit, limit, -limit, 0 },
                       std::numeric_limits<double>::infinity(), true) }),
    [] (const ::testing::TestParamInfo<PlacementCase>& caseInfo) { return std::string (caseInfo.param.name); });

TEST (SettingsStoreTest, PlacementsRoundTripThroughVar)
{
    const auto original = placement ({ -3, 4, 500, 600 }, { -1920, 0, 1920, 1200 }, 1.75, true);
    const auto read = SettingsStore::placementFromVar (SettingsStore::placementToVar (original));
    EXPECT_TRUE (read == original);
}

//==============================================================================
TEST (SettingsStoreTest, UnusableFilesReadAsDefaultsAndTheNextSaveWritesAValidFile)
{
    SettingsStore store (identifier);
    // Nothing has been saved yet, so a missing file must read the same as the broken ones below.
    expectSameState (store.load(), {});

    PersistentState state;
    state.settings.ghostScale = 0.25;
    state.visible = placement ({ 1, 2, 3, 4 }, {}, 1.0, true);

    // Mixes text that does not parse with valid JSON whose root is no object. The cut-off object
    // carries a ghostScale of 0.3, which must not leak into the loaded state.
    for (const auto* text : { "", "not json", R"({"settings": {"ghostScale": 0.3})", "[{}]", "null", "\"{}\"", "7" })
    {
        SCOPED_TRACE (text);
        // Overwrites the good file that the previous round saved, so each round starts from
        // unusable content again.
        writeFile (text);
        expectSameState (store.load(), {});

        // A store that never read the file writes its state whole.
        SettingsStore (identifier).save (state);
        expectSameState (store.load(), state);
    }

    // An empty folder in place of the file reads as defaults and is replaced.
    ASSERT_TRUE (settingsFile().deleteFile());
    // The file has to be deleted first, because a directory cannot be created where a file stands.
    ASSERT_TRUE (settingsFile().createDirectory().wasOk());
    expectSameState (store.load(), {});
    store.save (state);
    expectSameState (store.load(), state);

    // A fresh store can have the state from nowhere but the disk, which proves that the folder was
    // really replaced by a file.
    expectSameState (SettingsStore (identifier).load(), state);
}

TEST (SettingsStoreTest, SaveCreatesMissingFoldersAndNeverUsesAnotherSavesTemporary)
{
    // Guards the premise: with the VELMOR folder already present, the test would not show that a
    // save creates both levels.
    ASSERT_FALSE (coreFolder().getParentDirectory().exists());

    SettingsStore store (identifier);
    store.save ({});

    EXPECT_EQ (test::namesIn (coreFolder()), "org.velmor.calculator.json");

    // A half-written temporary left by an interrupted save is not put in place.
    ASSERT_TRUE (coreFolder().getChildFile ("org.velmor.calculator.json.tmp").replaceWithText ("{\"half"));
    PersistentState state;
    state.settings.pinned = true;
    store.save (state);

    // The stray temporary is still there beside the real file. Had the save used that name for its
    // own temporary, moving it into place would have taken it away.
    EXPECT_EQ (test::namesIn (coreFolder()), "org.velmor.calculator.json, org.velmor.calculator.json.tmp");
    EXPECT_TRUE (store.load().settings.pinned);
}

TEST (SettingsStoreTest, CopiesSavingAtTheSameMomentNeverLeaveAHalfWrittenFile)
{
    SettingsStore store (identifier);
    SettingsStore otherCopy (identifier);
    // The file must exist before the reader starts, or the reader would count the missing file as
    // unreadable.
    store.save ({});

    std::atomic<bool> running{ true };
    std::atomic<int> unreadable{ 0 };

    std::thread reader (
        [&]
        {
            // Polls without pause so that reads fall between and during the saves; anything but a
            // complete object counts as a failure.
            while (running)
                if (! JsonFile::read (store.getFile()).isObject())
                    ++unreadable;
        });

    const auto saveMany = [] (SettingsStore& copy, bool pinned)
    {
        // The two copies save opposite pins, so they keep disagreeing about the content. Results
        // of the saves are not checked here, just what the reader sees.
        PersistentState state;
        state.settings.pinned = pinned;

        for (int i = 0; i < 300; ++i)
            copy.save (state);
    };

    // std::thread copies its arguments; std::ref is needed so that each thread works on the store
    // declared above.
    std::thread first (saveMany, std::ref (store), true);
    std::thread second (saveMany, std::ref (otherCopy), false);
    first.join();
    second.join();
    // Cleared after both writers have been joined, so the reader covers the full run of saves, and
    // the reader is joined before its count is checked.
    running = false;
    reader.join();

    EXPECT_EQ (unreadable.load(), 0);
    // After 600 further saves no temporary may be left in the folder.
    EXPECT_EQ (test::namesIn (coreFolder()), "org.velmor.calculator.json");
}

TEST (SettingsStoreTest, SaveWhoseFolderCannotBeCreatedWritesNothing)
{
    // Creates an empty file at the path where the store needs a folder, so creating that folder
    // has to fail.
    const auto blocker = coreFolder();
    ASSERT_TRUE (blocker.create().wasOk());

    SettingsStore (identifier).save ({});

    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.getSize(), 0);
    // Only the folder of the save's lock is made beside it.
    EXPECT_EQ (test::namesIn (blocker.getParentDirectory()), "Core, Locks");
}

TEST (SettingsStoreTest, ReaderNeverFindsTheFileMissingWhileSaving)
{
    SettingsStore store (identifier);
    PersistentState state;
    // Saves once before the watch begins, so that a missing file can come from nothing but the
    // replacing.
    store.save (state);

    const auto missing = test::timesFoundMissing (settingsFile(), 300,
                                                  [&]
                                                  {
                                                      // Flipping the pin makes the content differ from one
                                                      // save to the next, so a save cannot be skipped as
                                                      // unchanged.
                                                      state.settings.pinned = ! state.settings.pinned;
                                                      store.save (state);
                                                  });

    EXPECT_EQ (missing, 0);
    EXPECT_TRUE (juce::JSON::parse (settingsFile()).isObject());
}

} // namespace
} // namespace VELMOR
