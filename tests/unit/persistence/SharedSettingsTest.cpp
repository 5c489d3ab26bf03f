/*
 * Tests how several SettingsStore objects, standing in for running copies of the program, share
 * one settings file. A save merges what its own copy changed since it last agreed with the file
 * into what the file now holds, and refresh() returns the settings a copy should show next, or
 * nothing if it already shows them. The table checks merge() alone; the later tests play copies
 * against each other through save, load and refresh, including a taken lock and an unreadable
 * file. Order matters throughout, since each store remembers what it last agreed on.
 */
#include "persistence/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace VELMOR
{
namespace
{

constexpr auto identifier = "org.velmor.calculator";

// Builds settings from the defaults, or from a given start, and normalises them after the change,
// so that expected values obey the same rules as those a store returns.
Settings with (std::function<void (Settings&)> change, Settings settings = {})
{
    change (settings);
    return normalised (settings);
}

// Wraps settings with a window that is marked valid and has a real size; a placement without one
// would be read back as invalid. The ghost stays unset.
PersistentState stateWith (const Settings& settings, juce::Rectangle<int> window = { 10, 10, 420, 620 })
{
    PersistentState state;
    state.settings = settings;
    state.visible.bounds = window;
    state.visible.valid = true;
    return state;
}

//==============================================================================
struct MergeCase
{
    const char* name;
    Settings mine;
    Settings theirs;
    Settings expected;
};

// GoogleTest uses this to print the parameter of a failing case; without it the output would be a
// dump of the object's bytes.
std::ostream& operator<< (std::ostream& os, const MergeCase& c)
{
    return os << c.name;
}

class SharedSettingsMergeTest : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P (SharedSettingsMergeTest, OwnChangesOverTheFile)
{
    const auto& c = GetParam();
    // The first argument is the last agreed state, here the defaults. A setting that differs from
    // it in mine wins; otherwise theirs is taken. With ghostScale 0.5 agreed, 0.6 mine and 0.3
    // theirs, the result is 0.6, while a colour changed by them alone comes through.
    EXPECT_TRUE (SettingsStore::merge ({}, c.mine, c.theirs) == c.expected);
}

// Two rows depart from the plain rule. Border and label move as a pair, so changing one of them
// here also discards their change to the other. The pin comes from mine even when it equals the
// agreed value, so their pinned true is not taken over.
INSTANTIATE_TEST_SUITE_P (
    Table, SharedSettingsMergeTest,
    ::testing::Values (
        MergeCase{ "DifferentSettingsAreBothKept", with ([] (auto& s) { s.darkTheme = false; }),
                   with ([] (auto& s) { s.ghostScale = 0.3; }),
                   with ([] (auto& s) { s.darkTheme = false, s.ghostScale = 0.3; }) },
        MergeCase{ "TheSameSettingTakesMine", with ([] (auto& s) { s.ghostScale = 0.6; }),
                   with ([] (auto& s) { s.ghostScale = 0.3, s.baseColour = juce::Colour (0xff112233); }),
                   with ([] (auto& s) { s.ghostScale = 0.6, s.baseColour = juce::Colour (0xff112233); }) },
        MergeCase{ "NothingChangedTakesTheirs",
                   {},
                   with ([] (auto& s) { s.borderWidth = 4.0, s.animationEnabled = false, s.labelFontSize = 20.0; }),
                   with ([] (auto& s) { s.borderWidth = 4.0, s.animationEnabled = false, s.labelFontSize = 20.0; }) },
        // Border off here, label off there: never both off, never the
        // border forced back on by a mix; the later choice stands whole.
        MergeCase{ "BorderAndLabelAreOneChoice", with ([] (auto& s) { s.borderEnabled = false; }),
                   with ([] (auto& s) { s.labelEnabled = false; }), with ([] (auto& s) { s.borderEnabled = false; }) },
        MergeCase{ "ThePinIsAlwaysMine",
                   with ([] (auto& s) { s.pinned = false; }),
                   with ([] (auto& s) { s.pinned = true; }),
                   {} }));

//==============================================================================
TEST (SharedSettingsTest, ASaveKeepsWhatAnotherCopyChangedAndTheNextRefreshShowsIt)
{
    SettingsStore a (identifier);
    SettingsStore b (identifier);
    const auto loaded = a.load();
    // Both copies save the same settings first, which gives them a common state to measure later
    // changes against.
    ASSERT_TRUE (a.save (stateWith (loaded.settings)));
    ASSERT_TRUE (b.save (stateWith (loaded.settings)));
    EXPECT_FALSE (a.refresh (stateWith (loaded.settings)).has_value());

    // B's panel switches the theme; A, still dark and pinned, saves its place.
    ASSERT_TRUE (b.save (stateWith (with ([] (auto& s) { s.darkTheme = false; }))));
    // The theme here is still the agreed dark one, so A makes no claim on it and B's light theme
    // must survive A's save.
    auto pinnedA = with ([] (auto& s) { s.pinned = true; });
    ASSERT_TRUE (a.save (stateWith (pinnedA, { 500, 60, 420, 620 })));

    const auto stored = a.load();
    EXPECT_FALSE (stored.settings.darkTheme);
    EXPECT_TRUE (stored.settings.pinned) << "the pin goes with the copy that saved";
    EXPECT_EQ (stored.visible.bounds, juce::Rectangle<int> (500, 60, 420, 620)) << "the last place saved wins";

    // A's save already put the merge into the file, but its caller still shows dark. Passing the
    // shown state lets refresh() notice the difference and hand back the merged settings.
    const auto shown = a.refresh (stateWith (pinnedA));
    ASSERT_TRUE (shown.has_value());
    EXPECT_TRUE (*shown == with ([] (auto& s) { s.darkTheme = false, s.pinned = true; }));
    // Once the returned settings are shown, a further refresh has nothing to report; otherwise a
    // copy would keep updating itself.
    EXPECT_FALSE (a.refresh (stateWith (*shown)).has_value());
}

TEST (SharedSettingsTest, TwoCopiesChangingDifferentSettingsAtOnceKeepBoth)
{
    SettingsStore a (identifier);
    SettingsStore b (identifier);
    ASSERT_TRUE (a.save (stateWith ({})));
    ASSERT_TRUE (b.save (stateWith ({})));

    // Neither has seen the other's change when it saves.
    ASSERT_TRUE (a.save (stateWith (with ([] (auto& s) { s.ghostScale = 0.3; }))));
    ASSERT_TRUE (b.save (stateWith (with ([] (auto& s) { s.labelEnabled = false; }))));

    const auto both = with ([] (auto& s) { s.ghostScale = 0.3, s.labelEnabled = false; });
    EXPECT_TRUE (a.load().settings == both);
    // Comparing an optional with a plain value also checks that it is not empty, so no separate
    // has_value() is needed.
    EXPECT_TRUE (a.refresh (stateWith (with ([] (auto& s) { s.ghostScale = 0.3; }))) == both);
    EXPECT_TRUE (b.refresh (stateWith (with ([] (auto& s) { s.labelEnabled = false; }))) == both)
        << "B wrote the merge itself, and shows it";
    EXPECT_TRUE (b.load().settings == both);
}

TEST (SharedSettingsTest, ASaveThatFindsTheLockTakenIsOwedUntilARefreshWritesIt)
{
    SettingsStore store (identifier);
    ASSERT_TRUE (store.save (stateWith ({})));

    // A second lock object of the same name blocks the store even within one process, so no other
    // process is needed to play the other copy.
    auto otherCopy = std::make_unique<UserInterProcessLock> (SettingsStore::lockName);
    ASSERT_TRUE (otherCopy->enter());

    const auto light = with ([] (auto& s) { s.darkTheme = false; });
    EXPECT_FALSE (store.save (stateWith (light)));
    EXPECT_TRUE (store.load().settings.darkTheme);
    // While the lock is held, refresh() can neither write the owed change nor report the file's
    // older theme as news, which would undo the user's choice on screen.
    EXPECT_FALSE (store.refresh (stateWith (light)).has_value());
    EXPECT_TRUE (store.load().settings.darkTheme);

    // Destroying the lock object releases it. The next refresh writes the owed theme and returns
    // nothing, because the caller already shows it.
    otherCopy.reset();
    EXPECT_FALSE (store.refresh (stateWith (light)).has_value());
    EXPECT_FALSE (store.load().settings.darkTheme);
}

TEST (SharedSettingsTest, AFileOnlyOneCopyEverSavedIsWrittenWhole)
{
    // No agreement with the file yet: a save writes the state as it is.
    const auto settings = with ([] (auto& s) { s.ghostScale = 0.7, s.darkTheme = false, s.pinned = true; });
    ASSERT_TRUE (SettingsStore (identifier).save (stateWith (settings)));
    EXPECT_TRUE (SettingsStore (identifier).load().settings == settings);

    // A malformed file is no copy's choice: nothing is taken from it.
    SettingsStore store (identifier);
    ASSERT_TRUE (store.save (stateWith (settings)));
    ASSERT_TRUE (store.getFile().replaceWithText ("{\"settings\": "));
    // Unreadable content must not come back as a set of defaults to show.
    EXPECT_FALSE (store.refresh (stateWith (settings)).has_value());
}

TEST (SharedSettingsTest, DefaultsOfACopyThatCouldNotReadTheFileAreNoCopysChoice)
{
    const auto user = with ([] (auto& s) { s.ghostScale = 0.7, s.darkTheme = false; });
    ASSERT_TRUE (SettingsStore (identifier).save (stateWith (user)));
    SettingsStore a (identifier);
    // A starts while the file is good and so knows the user's values; the recovery at the end of
    // the test depends on this.
    auto stateA = a.begin();
    ASSERT_TRUE (stateA.settings == user);

    // B starts while the file holds a typo: it runs on the defaults and saves nothing.
    ASSERT_TRUE (a.getFile().replaceWithText ("{\"settings\": "));
    SettingsStore b (identifier);
    auto stateB = b.begin();
    EXPECT_TRUE (stateB.settings == Settings{});
    // B has changed nothing since it started on the defaults, so the save is refused and the
    // damaged text stays as it was.
    EXPECT_FALSE (b.save (stateB));
    EXPECT_EQ (a.getFile().loadFileAsString(), "{\"settings\": ");

    // Its user changes the border width: every key is written (older copies
    // read a whole file), those B does not know named as such.
    stateB.settings.borderWidth = 4.0;
    ASSERT_TRUE (b.save (stateB));
    // Before the damaged file is replaced, its text is kept in a separate copy, so what the user
    // typed is not lost.
    EXPECT_EQ (b.getUnreadableCopy().loadFileAsString(), "{\"settings\": ");
    const auto written = juce::JSON::parse (a.getFile());
    // All 11 settings keys are present, including those listed as unknown.
    EXPECT_EQ (written.getProperty ("settings", {}).getDynamicObject()->getProperties().size(), 11);
    const auto* unknown = written.getProperty (SettingsStore::unknownSettingsKey, {}).getArray();
    // An ASSERT, because the following lines dereference the pointer.
    ASSERT_NE (unknown, nullptr);
    EXPECT_TRUE (unknown->contains ("ghostScale") && unknown->contains ("darkTheme") && unknown->contains ("pinned"));
    EXPECT_FALSE (unknown->contains ("borderWidth"));

    // A copy started now takes the defaults, and still does not claim them.
    SettingsStore c (identifier);
    auto stateC = c.begin();
    EXPECT_EQ (stateC.settings.borderWidth, 4.0);
    ASSERT_TRUE (c.save (stateC));
    // C read the defaults from a file that marks them as unknown, and its own save must carry that
    // mark on. Dropping it would turn B's defaults into real choices and overwrite A's values.
    EXPECT_TRUE (juce::JSON::parse (a.getFile()).hasProperty (SettingsStore::unknownSettingsKey));

    // A shows B's change with its own values and writes them back whole;
    // then B and C show them too.
    const auto expected = with ([] (auto& s) { s.ghostScale = 0.7, s.darkTheme = false, s.borderWidth = 4.0; });
    // The file holds ghostScale 0.5 and the dark theme, both marked unknown, and borderWidth 4.0.
    // A takes over the width and keeps its own 0.7 and light theme.
    const auto shown = a.refresh (stateA);
    ASSERT_TRUE (shown.has_value());
    EXPECT_TRUE (*shown == expected);
    stateA.settings = *shown;
    EXPECT_FALSE (a.refresh (stateA).has_value());
    // The mark is gone because A could supply the values that B did not know.
    EXPECT_FALSE (juce::JSON::parse (a.getFile()).hasProperty (SettingsStore::unknownSettingsKey));
    EXPECT_TRUE (a.load().settings == expected);
    // B still passes its defaults with the width of 4.0; since it never chose the others, it takes
    // 0.7 and the light theme from the file.
    EXPECT_TRUE (b.refresh (stateB) == expected);
    EXPECT_TRUE (c.refresh (stateC) == expected);
}

} // namespace
} // namespace VELMOR
