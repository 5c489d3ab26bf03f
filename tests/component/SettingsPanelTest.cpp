#include "MessageLoop.h"
#include "MouseEvents.h"
#include "VELMORContentAccess.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using test::runMessageLoopFor;

/** The editor of a slider's value box while the box is being typed into. */
juce::TextEditor* valueBoxEditor (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getCurrentTextEditor();

    return nullptr;
}

/** The settings and palette faces, with every settingsChanged recorded. */
class SettingsPanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content.setSize (640, 580);
        VELMORContent::Actions actions;
        actions.settingsChanged = [this] (Settings s) { sent.push_back (s); };
        actions.pinChanged = [this] (bool pinned) { pins.push_back (pinned); };
        actions.openPalette = [this] { ++paletteOpens; };
        content.setActions (std::move (actions));
    }

    void show (ContentMode mode, Settings settings)
    {
        content.setMode (mode, settings);
        sent.clear();
    }

    /** A click on a toggle: the state flips, then the handler runs. */
    static void click (juce::Button& button)
    {
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
        button.onClick();
    }

    VELMORContent content;
    VELMORContentAccess inspect{ content };
    std::vector<Settings> sent;
    std::vector<bool> pins;
    int paletteOpens = 0;
};

TEST_F (SettingsPanelFixture, SwitchingBorderOrLabelOffForcesTheOtherOn)
{
    struct Case
    {
        bool border, label;
        bool clickBorder;
        bool sentBorder, sentLabel;
    };

    const Case cases[]{
        { true, true, true, false, true },  { true, true, false, true, false }, { false, true, false, true, false },
        { true, false, true, false, true }, { false, true, true, true, true },
    };

    for (const auto& c : cases)
    {
        Settings s;
        s.borderEnabled = c.border;
        s.labelEnabled = c.label;
        s.ghostScale = 0.3;
        show (ContentMode::settings, s);

        click (c.clickBorder ? (juce::Button&) inspect.borderToggle() : inspect.labelToggle());

        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0].borderEnabled, c.sentBorder);
        EXPECT_EQ (sent[0].labelEnabled, c.sentLabel);
        EXPECT_EQ (sent[0].ghostScale, 0.3);
    }
}

TEST_F (SettingsPanelFixture, ControlsSendTheirValuesAndNeverThePin)
{
    Settings s;
    s.pinned = true;
    s.baseColour = juce::Colour (0xE6FF4040u);
    show (ContentMode::settings, s);

    inspect.slider (0).setValue (0.37, juce::sendNotificationSync);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_DOUBLE_EQ (sent[0].ghostScale, 0.37);
    EXPECT_EQ (sent[0].borderWidth, 2.0);
    EXPECT_TRUE (sent[0].pinned);
    EXPECT_EQ (sent[0].baseColour, s.baseColour);

    click (inspect.darkThemeToggle());
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_FALSE (sent[1].darkTheme);

    content.setMode (ContentMode::settings, Settings{});
    EXPECT_EQ (sent.size(), 2u) << "writing values into the controls reports nothing";
}

TEST_F (SettingsPanelFixture, ResetKeepsThePinAndSwatchesChangeOnlyTheColour)
{
    Settings s;
    s.pinned = true;
    s.darkTheme = false;
    s.borderWidth = 4.0;
    show (ContentMode::settings, s);

    inspect.resetBaselineButton().onClick();
    ASSERT_EQ (sent.size(), 1u);
    Settings baseline;
    baseline.pinned = true;
    EXPECT_EQ (sent[0], baseline);

    show (ContentMode::palette, s);
    inspect.swatch (2).onClick();
    ASSERT_EQ (sent.size(), 1u);
    auto expected = normalised (s);
    expected.baseColour = juce::Colour (0xE6141414u);
    EXPECT_EQ (sent[0], expected);
}

TEST_F (SettingsPanelFixture, PinAndBorderColourButtonsReportTheirActions)
{
    show (ContentMode::application, {});
    click (inspect.pinButton());
    click (inspect.pinButton());
    EXPECT_EQ (pins, (std::vector<bool>{ true, false }));

    show (ContentMode::settings, {});
    inspect.borderColorButton().onClick();
    EXPECT_EQ (paletteOpens, 1);
    EXPECT_TRUE (sent.empty());
}

TEST_F (SettingsPanelFixture, ControlsFollowTheSettingsTheyWereGivenNotTheLastOnes)
{
    Settings s;
    show (ContentMode::settings, s);

    // New settings for the face shown: the controls and the colours follow,
    // the face stays and nothing is reported.
    auto light = s;
    light.darkTheme = false;
    light.borderWidth = 4.0;
    content.setSettings (light);
    EXPECT_EQ (content.getMode(), ContentMode::settings);
    EXPECT_EQ (inspect.slider (1).getValue(), 4.0);
    EXPECT_FALSE (inspect.darkThemeToggle().getToggleState());
    EXPECT_EQ (inspect.settingsTitleLabel().findColour (juce::Label::textColourId), juce::Colours::black);
    EXPECT_TRUE (sent.empty());

    // Clicks the engine did not take (the settings stay as they were): the
    // controls show the settings again when they are next given.
    click (inspect.pinButton());
    click (inspect.animationToggle());
    content.setMode (ContentMode::settings, light);
    EXPECT_FALSE (inspect.pinButton().getToggleState());
    EXPECT_TRUE (inspect.animationToggle().getToggleState());
}

TEST_F (SettingsPanelFixture, AValueBeingTypedSurvivesAnotherCopysChange)
{
    Settings s;
    auto& scale = inspect.slider (0);

    // Another copy changes other settings: the panel shows them, the box keeps
    // what is typed, and Return sends it with them.
    show (ContentMode::settings, s);
    scale.showTextBox();
    ASSERT_NE (valueBoxEditor (scale), nullptr);
    valueBoxEditor (scale)->setText ("0.8", false);

    auto theirs = s;
    theirs.darkTheme = false;
    theirs.borderWidth = 4.0;
    theirs.baseColour = juce::Colour (0xE6FF4040u);
    content.setMode (ContentMode::settings, theirs);

    EXPECT_FALSE (inspect.darkThemeToggle().getToggleState());
    EXPECT_EQ (inspect.slider (1).getValue(), 4.0);
    ASSERT_NE (valueBoxEditor (scale), nullptr) << "the box was closed";
    EXPECT_EQ (valueBoxEditor (scale)->getText(), "0.8");

    scale.hideTextBox (false);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_DOUBLE_EQ (sent[0].ghostScale, 0.8);
    EXPECT_FALSE (sent[0].darkTheme);
    EXPECT_EQ (sent[0].borderWidth, 4.0);
    EXPECT_EQ (sent[0].baseColour, theirs.baseColour);

    // A change to the same setting waits: typed and sent, the user's value is
    // the later one; given up (Escape), the box shows the other copy's.
    for (const bool typedValueSent : { true, false })
    {
        SCOPED_TRACE (typedValueSent ? "Return" : "Escape");
        show (ContentMode::settings, s);
        scale.showTextBox();
        valueBoxEditor (scale)->setText ("0.8", false);

        theirs = s;
        theirs.ghostScale = 0.3;
        content.setMode (ContentMode::settings, theirs);
        ASSERT_NE (valueBoxEditor (scale), nullptr) << "the box was closed";
        EXPECT_EQ (valueBoxEditor (scale)->getText(), "0.8");

        scale.hideTextBox (! typedValueSent);
        runMessageLoopFor (50);

        if (typedValueSent)
        {
            ASSERT_EQ (sent.size(), 1u);
            EXPECT_DOUBLE_EQ (sent[0].ghostScale, 0.8);
        }
        else
        {
            EXPECT_TRUE (sent.empty());
            EXPECT_DOUBLE_EQ (scale.getValue(), 0.3);
        }
    }
}

TEST_F (SettingsPanelFixture, ASliderHeldWithTheMouseKeepsItsValueUntilReleased)
{
    Settings s;
    show (ContentMode::settings, s);
    auto& scale = inspect.slider (0);
    const auto track = scale.getLocalBounds().withTrimmedLeft (70).reduced (8, 0);

    // The engine shows every value the slider sends.
    scale.mouseDown (test::mouseEventAt (scale, { track.getRight() - 10, track.getCentreY() }));
    ASSERT_EQ (sent.size(), 1u);
    const auto held = sent.back().ghostScale;
    EXPECT_GT (held, 0.6);
    content.setMode (ContentMode::settings, sent.back());

    // Another copy's change arrives while the button is down.
    auto theirs = sent.back();
    theirs.ghostScale = 0.3;
    theirs.darkTheme = false;
    content.setMode (ContentMode::settings, theirs);
    EXPECT_DOUBLE_EQ (scale.getValue(), held);
    EXPECT_FALSE (inspect.darkThemeToggle().getToggleState());

    // Released without moving, the other copy's later value shows.
    scale.mouseUp (test::mouseEventAt (scale, { track.getRight() - 10, track.getCentreY() }));
    EXPECT_DOUBLE_EQ (scale.getValue(), 0.3);
    EXPECT_EQ (sent.size(), 1u);
}

} // namespace
} // namespace VELMOR
