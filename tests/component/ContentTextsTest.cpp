/*
 * Compares the labels, buttons and sliders of a newly built VELMORContent with tables of expected
 * values. The fixture builds and sizes one content per test, and each test reads its components
 * through VELMORContentAccess. Table rows hold references to the live components or, for the
 * sliders, follow their index, so a table's order matters only there. No input is simulated: the
 * tests see the state the content has straight after construction and sizing.
 */
#include "VELMORContentAccess.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

/** Every fixed text of the content as the user reads it, with the font and
    alignment of the labels and the ranges of the sliders.
*/
class ContentTexts : public ::testing::Test
{
protected:
    ContentTexts() { content.setSize (420, 620); }

    VELMORContent content;
    // Must stay declared after content, because members are initialised in declaration order and
    // this one is built from it.
    VELMORContentAccess in{ content };
};

TEST_F (ContentTexts, LabelsShowTheirTextInTheirFontAndAlignment)
{
    struct Case
    {
        juce::Label& label;
        // Raw UTF-8 bytes. A hex escape runs on through every hex digit after it: the G behind
        // \xa7 ends it, but a letter from A to F there would be swallowed.
        const char* utf8Text;
        float fontHeight;
        juce::Justification justification;
    };

    const Case cases[]{
        { in.titleLabel(), "VELMOR Calculator", 15.0f, juce::Justification::centredLeft },
        { in.hintLabel(), "Global Ghost   \xe2\x8c\x98\xe2\x87\xa7G / Ctrl+Shift+G", 12.5f,
          juce::Justification::centred },
        { in.settingsTitleLabel(), "VELMOR Settings", 24.0f, juce::Justification::centredLeft },
        { in.timingLabel(), "Production timing (fixed)   Hover 0.13s   Ghost 0.26s   Leave 0.20s", 12.5f,
          juce::Justification::centredLeft },
        { in.paletteTitleLabel(), "Border Color - 12 colors", 24.0f, juce::Justification::centredLeft },
    };

    for (const auto& c : cases)
    {
        // The plain juce::String constructor takes ASCII only, so the escaped bytes of the hint
        // need fromUTF8.
        const auto text = juce::String::fromUTF8 (c.utf8Text);
        SCOPED_TRACE (text);
        EXPECT_EQ (c.label.getText(), text);
        EXPECT_FLOAT_EQ (c.label.getFont().getHeight(), c.fontHeight);
        EXPECT_FALSE (c.label.getFont().isBold());
        EXPECT_EQ (c.label.getJustificationType(), c.justification);

        // Both start as true so that the check below passes only if the label itself reports
        // false. The second is just an output the call requires.
        bool clicksHere = true, clicksOnChildren = true;
        c.label.getInterceptsMouseClicks (clicksHere, clicksOnChildren);
        EXPECT_FALSE (clicksHere) << "labels let the mouse through";
    }

    // Kept out of the table because this label is bold, which the loop rejects.
    EXPECT_EQ (in.displayLabel().getText(), "0");
    EXPECT_EQ (in.displayLabel().getJustificationType(), juce::Justification::centredRight);
    // JUCE may squeeze the text to 55% of its width before shortening it: a number 200 pixels wide
    // can shrink to 110.
    EXPECT_FLOAT_EQ (in.displayLabel().getMinimumHorizontalScale(), 0.55f);
    EXPECT_TRUE (in.displayLabel().getFont().isBold());
}

TEST_F (ContentTexts, ButtonsTogglesAndSwatchesShowTheirTexts)
{
    struct Case
    {
        juce::Button& button;
        const char* text;
    };

    // Swatches are indexed from 0 but labelled from 1, so swatch (11) shows "12".
    const Case cases[]{
        { in.previousDisplayToggle(), "Previous Display" },
        { in.borderToggle(), "Border" },
        { in.labelToggle(), "Label" },
        { in.animationToggle(), "Animation" },
        { in.darkThemeToggle(), "Dark theme" },
        { in.borderColorButton(), "Border Color" },
        { in.resetBaselineButton(), "Reset Baseline" },
        { in.backButton(), "Back" },
        { in.swatch (0), "1" },
        { in.swatch (1), "2" },
        { in.swatch (2), "3" },
        { in.swatch (3), "4" },
        { in.swatch (4), "5" },
        { in.swatch (5), "6" },
        { in.swatch (6), "7" },
        { in.swatch (7), "8" },
        { in.swatch (8), "9" },
        { in.swatch (9), "10" },
        { in.swatch (10), "11" },
        { in.swatch (11), "12" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.button.getButtonText(), c.text);

    // A braced list cannot hold references, hence the pointers, which must all have one type.
    for (auto* toggle : { &in.borderToggle(), &in.labelToggle(), &in.animationToggle(), &in.darkThemeToggle() })
        EXPECT_TRUE (toggle->getClickingTogglesState()) << toggle->getButtonText();
}

TEST_F (ContentTexts, HeaderButtonsAreNamedWithTheSameTooltipAndDrawTheirIcon)
{
    struct Case
    {
        HeaderIconButton& button;
        const char* name;
        int iconKind;
        // True when a click flips the button's own on/off state, as for Pin; the other two only
        // report the click.
        bool toggles;
    };

    const Case cases[]{
        { in.closeButton(), "Close", 3, false },
        { in.pinButton(), "Pin", 0, true },
        { in.settingsButton(), "Settings", 2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.button.getName(), c.name);
        EXPECT_EQ (c.button.getTooltip(), c.name);
        EXPECT_EQ (c.button.iconKind, c.iconKind);
        EXPECT_EQ (c.button.getClickingTogglesState(), c.toggles);
    }
}

TEST_F (ContentTexts, SlidersAreNamedWithTheirRangeIntervalAndEditableTextBox)
{
    struct Case
    {
        const char* name;
        double minimum, maximum, interval;
    };

    // Rows are in the order of in.slider (n). The first range, 0.1 to 0.8 in steps of 0.01, gives
    // 71 positions.
    const Case cases[]{
        { "Ghost Scale", 0.1, 0.8, 0.01 },
        { "Border Width", 1.0, 5.0, 0.1 },
        { "Label Font Size", 8.0, 28.0, 1.0 },
    };

    // The bound is written out, so a fourth row is checked only if it is raised too.
    for (int n = 0; n < 3; ++n)
    {
        const auto& c = cases[n];
        auto& slider = in.slider (n);
        SCOPED_TRACE (c.name);
        EXPECT_EQ (slider.getName(), c.name);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ (slider.getInterval(), c.interval);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxLeft);
        EXPECT_TRUE (slider.isTextBoxEditable()) << "the value can be typed";
        EXPECT_EQ (slider.getTextBoxWidth(), 58);
        EXPECT_EQ (slider.getTextBoxHeight(), 22);
    }
}

} // namespace
} // namespace VELMOR
