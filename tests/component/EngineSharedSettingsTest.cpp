#include "EngineFixture.h"

namespace VELMOR::test
{
namespace
{

/** Another running copy's settings file, as its own store writes it. */
class EngineSharedSettingsTest : public EngineFixture
{
protected:
    /** Another copy that starts (agreeing with the file) and then changes its settings on its panel. */
    void otherCopyChanges (std::function<void (Settings&)> change)
    {
        if (otherStore == nullptr)
        {
            otherStore = std::make_unique<SettingsStore> ("org.velmor.calculator");
            otherState = otherStore->load();
            ASSERT_TRUE (otherStore->save (otherState));
        }

        change (otherState.settings);
        ASSERT_TRUE (otherStore->save (otherState));
    }

    std::unique_ptr<SettingsStore> otherStore;
    PersistentState otherState;
};

TEST_F (EngineSharedSettingsTest, AnotherCopysChangeShowsOnTheFaceAndOnTheGhost)
{
    startEngine();
    otherCopyChanges ([] (Settings& s) { s.darkTheme = false, s.ghostScale = 0.3, s.pinned = true; });

    host.calls.clear();
    tickAfter (RestSchedule::visiblePeriod);
    EXPECT_EQ (host.callNames(), (std::vector<juce::String>{ "presentApplication" }));
    EXPECT_FALSE (host.lastSettings.darkTheme);
    EXPECT_FALSE (host.lastSettings.pinned) << "the pin belongs to the other window";

    // The next ghost has the new size; a change while it is a ghost repaints it.
    ghostTheWindow();
    EXPECT_EQ (host.bounds.getWidth(), 126);
    otherCopyChanges ([] (Settings& s) { s.labelEnabled = false; });
    host.calls.clear();
    runFor (RestSchedule::settingsCheckInterval + RestSchedule::ghostPeriod, RestSchedule::ghostPeriod);
    EXPECT_EQ (host.callNames(), (std::vector<juce::String>{ "presentGhost" }));
    EXPECT_FALSE (host.lastSettings.labelEnabled);
    EXPECT_FALSE (host.lastSettings.darkTheme);
}

TEST_F (EngineSharedSettingsTest, ItsOwnSavesNeverUndoAnotherCopysChange)
{
    startEngine();
    otherCopyChanges ([] (Settings& s) { s.darkTheme = false; });

    // Before its next check this copy changes a setting of its own and ghosts:
    // two saves, both keeping the other copy's theme.
    engine->settingsChanged (
        [this]
        {
            auto s = access().persistentState().settings;
            s.borderWidth = 4.0;
            return s;
        }());
    EXPECT_FALSE (access().store().load().settings.darkTheme);
    ghostTheWindow();

    const auto stored = access().store().load().settings;
    EXPECT_FALSE (stored.darkTheme);
    EXPECT_EQ (stored.borderWidth, 4.0);
    EXPECT_FALSE (access().persistentState().settings.darkTheme);
    EXPECT_FALSE (host.lastSettings.darkTheme);
}

TEST_F (EngineSharedSettingsTest, AWindowStoppedLongerThanTheStaleAgeGhostsWhenAnotherTookTheSlot)
{
    startEngine();
    pointAt (host.bounds.getCentre());
    tickAfter (RestSchedule::visiblePeriod);

    // The process is stopped: no tick for five seconds, while another copy
    // opens from its ghost.
    advance (5000.0);
    ASSERT_TRUE (otherCopy().claimVisibleFromHover ({ 1200, 100, 420, 620 }));

    tickAfter (1.0);
    EXPECT_EQ (state(), EngineState::ghosting);
    EXPECT_TRUE (access().registry().readEntries (access().registry().visibleFile).size() == 1);
}

TEST_F (EngineSharedSettingsTest, ACopyThatCannotReadTheFileSavesNothingOverItUntilItsUserChangesASetting)
{
    // A copy that read the file runs with the user's values.
    otherCopyChanges ([] (Settings& s) { s.ghostScale = 0.7, s.darkTheme = false; });
    const auto file = otherStore->getFile();
    const auto keptText = file.getSiblingFile (file.getFileName() + ".unreadable");
    const juce::String typo ("{\"settings\": {\"ghostScale\": 0.7, \"darkTheme\": false}");

    // Empty while an editor rewrites it, or with a typo: a copy started now
    // runs on the defaults, and its saves at start, on ghosting and at quit
    // leave the file as it is; the other copy takes nothing from it.
    for (const auto& unreadable : { juce::String(), typo })
    {
        SCOPED_TRACE (unreadable);
        ASSERT_TRUE (file.replaceWithText (unreadable));
        startEngine();
        EXPECT_TRUE (access().persistentState().settings == Settings{});
        ghostTheWindow();
        engine->shutdown();
        engine.reset();

        EXPECT_EQ (file.loadFileAsString(), unreadable);
        EXPECT_FALSE (otherStore->refresh (otherState).has_value());
        EXPECT_FALSE (keptText.exists());
    }

    // Its user switches the label off: the file takes that one choice (its
    // text kept beside it), which the other copy shows with its own values
    // and then writes back whole; this copy shows them too.
    startEngine();
    auto labelOff = access().persistentState().settings;
    labelOff.labelEnabled = false;
    engine->settingsChanged (labelOff);
    EXPECT_EQ (keptText.loadFileAsString(), typo);
    EXPECT_FALSE (SettingsStore::settingsFromVar (juce::JSON::parse (file)).labelEnabled);

    const auto shown = otherStore->refresh (otherState);
    ASSERT_TRUE (shown.has_value());
    otherState.settings = *shown;
    auto expected = Settings{};
    expected.ghostScale = 0.7, expected.darkTheme = false, expected.labelEnabled = false;
    EXPECT_TRUE (otherState.settings == expected);
    EXPECT_FALSE (otherStore->refresh (otherState).has_value());
    EXPECT_TRUE (access().store().load().settings == expected);

    tickAfter (RestSchedule::settingsCheckInterval);
    EXPECT_TRUE (access().persistentState().settings == expected);
    EXPECT_TRUE (host.lastSettings == expected);
}

} // namespace
} // namespace VELMOR::test
