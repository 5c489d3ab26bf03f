#include "VELMORContentAccess.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

/** The settings and palette faces, with every settingsChanged recorded. */
class SettingsPanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content.setSize (640, 580);
        content.actions.settingsChanged = [this] (Settings s) { sent.push_back (s); };
        content.actions.pinChanged = [this] (bool pinned) { pins.push_back (pinned); };
        content.actions.openPalette = [this] { ++paletteOpens; };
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

} // namespace
} // namespace VELMOR
