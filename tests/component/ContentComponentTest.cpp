/*
 * Checks the content component around the calculator: its layout, which face each mode shows,
 * where it takes the mouse, what starts a drag and which keys it uses. The fixture fills every
 * action with a counter, or a list for changed settings, so a test acts on the component and then
 * reads what was reported. Mouse events, keys and button handlers are called directly. Counters
 * add up within a test, so some tests set them back to zero between cases, and others compare
 * running totals.
 */
#include "MouseEvents.h"
#include "VELMORContentAccess.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using test::mouseEventAt;

/** A content component of a given size with every action counted. */
class ContentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content = std::make_unique<VELMORContent>();
        content->setSize (420, 620);

        VELMORContent::Actions actions;
        actions.dragStarted = [this] { ++dragStarts; };
        actions.dragEnded = [this] { ++dragEnds; };
        actions.globalGhost = [this] { ++globalGhosts; };
        actions.openSettings = [this] { ++openSettings; };
        actions.closeSettings = [this] { ++closeSettings; };
        actions.closePalette = [this] { ++closePalette; };
        actions.settingsChanged = [this] (Settings s) { sent.push_back (s); };
        content->setActions (std::move (actions));
    }

    VELMORContentAccess inspect() { return { *content }; }

    // The label has to be on: with border and label both off, setMode switches the border back on
    // and the hit area would not narrow.
    Settings ghostWithLabelOnly() const
    {
        Settings s;
        s.borderEnabled = false;
        s.labelEnabled = true;
        return s;
    }

    std::unique_ptr<VELMORContent> content;
    int dragStarts = 0, dragEnds = 0, globalGhosts = 0, openSettings = 0, closeSettings = 0, closePalette = 0;
    std::vector<Settings> sent;
};

TEST_F (ContentFixture, LayoutFollowsTheWidthTable)
{
    auto in = inspect();

    // Both widths leave 158 pixels beside the title: 238 - 158 = 80 and 239 - 158 = 81.
    content->setSize (238, 620);
    EXPECT_EQ (in.titleLabel().getWidth(), 80);
    content->setSize (239, 620);
    EXPECT_EQ (in.titleLabel().getWidth(), 81);

    struct SliderCase
    {
        int width, x, sliderWidth;
    };

    // The right edge stays 52 pixels inside the content at both widths: 248 + 200 = 500 - 52 and
    // 448 + 300 = 800 - 52. Rows are 64 apart.
    for (const auto& c : { SliderCase{ 500, 248, 200 }, SliderCase{ 800, 448, 300 } })
    {
        content->setSize (c.width, 620);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ (in.slider (n).getBounds(), juce::Rectangle<int> (c.x, 130 + 64 * n, c.sliderWidth, 34))
                << "width " << c.width << " slider " << n;
    }

    content->setSize (418, 618);
    // The three buttons are 42 apart, each 34 wide, and the last ends at 406, 12 pixels before the
    // right edge.
    EXPECT_EQ (in.pinButton().getBounds(), juce::Rectangle<int> (288, 6, 34, 30));
    EXPECT_EQ (in.settingsButton().getBounds(), juce::Rectangle<int> (330, 6, 34, 30));
    EXPECT_EQ (in.closeButton().getBounds(), juce::Rectangle<int> (372, 6, 34, 30));
    EXPECT_EQ (in.displayLabel().getBounds(), juce::Rectangle<int> (20, 57, 378, 80));
    // Keys share the display's 378 pixels: less three gaps of 8 that is 354, and a quarter of it,
    // 88.5, is cut to 88. The last column therefore ends at 396, two pixels short of the display.
    EXPECT_EQ (in.key (0).getBounds(), juce::Rectangle<int> (20, 176, 88, 68));
    // Index 19 is column 3 of row 4; the steps of 96 and 76 are the key size plus a gap of 8.
    EXPECT_EQ (in.key (19).getBounds(), juce::Rectangle<int> (20 + 3 * 96, 176 + 4 * 76, 88, 68));
    EXPECT_EQ (in.previousDisplayToggle().getBounds(), juce::Rectangle<int> (22, 565, 374, 28));
    EXPECT_EQ (in.swatch (0).getBounds(), juce::Rectangle<int> (44, 130, 72, 72));
    // Swatches also run four to a row, so index 11 is column 3 of row 2, in steps of 72 + 14.
    EXPECT_EQ (in.swatch (11).getBounds(), juce::Rectangle<int> (44 + 3 * 86, 130 + 2 * 86, 72, 72));
    EXPECT_EQ (in.backButton().getBounds(), juce::Rectangle<int> (36, 560, 90, 32));
}

TEST_F (ContentFixture, EachModeShowsItsFaceAndTitle)
{
    struct Case
    {
        ContentMode mode;
        bool header, calculator, settings, palette, settingsButtonOn;
        const char* title;
    };

    // The rows run in this order on one content. Transition and ghost hide the header and expect
    // the title that the palette row has set, so moving them would change what they should find.
    // The settings button stays lit on the palette too.
    const Case cases[]{
        { ContentMode::application, true, true, false, false, false, "VELMOR Calculator" },
        { ContentMode::settings, true, false, true, false, true, "VELMOR Settings 0.2.0" },
        { ContentMode::palette, true, false, false, true, true, "Border Color" },
        { ContentMode::transition, false, false, false, false, false, "Border Color" },
        { ContentMode::ghost, false, false, false, false, false, "Border Color" },
    };

    auto in = inspect();
    for (const auto& c : cases)
    {
        content->setMode (c.mode, {});
        SCOPED_TRACE ((int) c.mode);
        EXPECT_EQ (content->getMode(), c.mode);
        EXPECT_EQ (in.titleLabel().isVisible(), c.header);
        EXPECT_EQ (in.closeButton().isVisible(), c.header);
        EXPECT_EQ (in.pinButton().isVisible(), c.header);
        EXPECT_EQ (in.settingsButton().getToggleState(), c.settingsButtonOn);
        EXPECT_EQ (in.titleLabel().getText(), c.title);
        EXPECT_EQ (in.displayLabel().isVisible(), c.calculator);
        EXPECT_EQ (in.key (7).isVisible(), c.calculator);
        EXPECT_EQ (in.previousDisplayToggle().isVisible(), c.calculator);
        EXPECT_EQ (in.slider (1).isVisible(), c.settings);
        EXPECT_EQ (in.timingLabel().isVisible(), c.settings);
        EXPECT_EQ (in.swatch (5).isVisible(), c.palette);
        EXPECT_EQ (in.backButton().isVisible(), c.palette);
    }
}

TEST_F (ContentFixture, SetModeNormalisesAndSyncsControlsWithoutReporting)
{
    Settings s;
    s.borderEnabled = false;
    s.labelEnabled = false;
    s.ghostScale = 3.0;
    s.borderWidth = 4.5;
    s.pinned = true;
    s.colorBrightness = 0.2;

    content->setMode (ContentMode::settings, s);

    // With border and label both off, the border comes back on while the label stays off. The
    // scale of 3.0 is brought down to 0.8 and the brightness of 0.2 up to 1.0; the width of 4.5
    // passes unchanged.
    EXPECT_TRUE (content->getSettings().borderEnabled);
    EXPECT_EQ (content->getSettings().ghostScale, 0.8);
    EXPECT_EQ (content->getSettings().colorBrightness, 1.0);

    auto in = inspect();
    EXPECT_EQ (in.slider (0).getValue(), 0.8);
    EXPECT_EQ (in.slider (1).getValue(), 4.5);
    EXPECT_TRUE (in.borderToggle().getToggleState());
    EXPECT_FALSE (in.labelToggle().getToggleState());
    EXPECT_TRUE (in.pinButton().getToggleState());
    // Moving the controls to match must not count as a change by the user, or each setMode would
    // echo back to its caller.
    EXPECT_TRUE (sent.empty());
}

TEST_F (ContentFixture, GhostWithoutBorderTakesTheMouseOnlyOverItsLabel)
{
    content->setMode (ContentMode::ghost, ghostWithLabelOnly());
    const auto label = content->ghostLabelHitBounds();

    ASSERT_FALSE (label.isEmpty());
    EXPECT_TRUE (content->hitTest (label.getX(), label.getY()));
    // getRight() and getBottom() are the first column and row outside the box, so the last pixel
    // that hits is one less in each direction.
    EXPECT_TRUE (content->hitTest (label.getRight() - 1, label.getBottom() - 1));
    EXPECT_FALSE (content->hitTest (label.getRight(), label.getY())) << "right edge is outside";
    EXPECT_FALSE (content->hitTest (label.getX(), label.getBottom())) << "bottom edge is outside";
    EXPECT_FALSE (content->hitTest (label.getX() - 1, label.getY()));
    EXPECT_FALSE (content->hitTest (2, 2));

    // Default settings have the border on, so the corner point that missed above now hits.
    content->setMode (ContentMode::ghost, Settings{});
    EXPECT_TRUE (content->hitTest (2, 2)) << "a framed ghost takes the whole rectangle";
    EXPECT_FALSE (content->hitTest (-1, 2));
    EXPECT_FALSE (content->hitTest (420, 2));
    EXPECT_FALSE (content->hitTest (2, 620));

    content->setMode (ContentMode::transition, ghostWithLabelOnly());
    EXPECT_TRUE (content->hitTest (2, 2)) << "only the ghost face narrows the hit area";
}

TEST_F (ContentFixture, GhostLabelBoxIsCentredAndKeptInsideTheEdges)
{
    content->setMode (ContentMode::ghost, ghostWithLabelOnly());
    const auto label = content->ghostLabelHitBounds();
    // 210 and 310 are the middle of the 420 by 620 content; an odd label size is halved with
    // integer division, as in the code under test.
    EXPECT_EQ (label.getX(), 210 - label.getWidth() / 2);
    EXPECT_EQ (label.getY(), 310 - label.getHeight() / 2);
    EXPECT_EQ (label.getHeight(), 12 + 10);

    GhostLook wide;
    wide.label = "A label far wider than the little ghost it sits in";
    content->setGhostLook (wide);
    content->setSize (60, 40);
    // The label is held to the content's width less 8: 60 - 8 = 52.
    EXPECT_EQ (content->ghostLabelHitBounds().getWidth(), 52);
    EXPECT_EQ (content->ghostLabelHitBounds().getHeight(), 22);

    content->setSize (5, 5);
    // Taking 8 from 5 would give a negative size, so each side is held at 1, and the box starts at
    // 2 - 1/2 = 2 in integer arithmetic.
    EXPECT_EQ (content->ghostLabelHitBounds(), juce::Rectangle<int> (2, 2, 1, 1)) << "never 0 wide or high";
}

TEST_F (ContentFixture, HeaderStripDragsTheWindowExceptOnTheButtons)
{
    const int w = content->getWidth();

    struct Case
    {
        juce::Point<int> point;
        bool drags;
    };

    // The strip is 42 high, so y = 41 drags and 42 does not. Buttons start at w - 130, w - 88 and
    // w - 46, are 34 wide and cover y 6 to 35. The gaps between them drag as well: w - 92 lies
    // between the first two. So do w - 12, just past the last button, and y = 36, just below it.
    const Case cases[]{
        { { w - 130, 6 }, false }, { { w - 131, 6 }, true },  { { 10, 42 }, false }, { { w - 92, 20 }, true },
        { { w - 20, 36 }, true },  { { w - 20, 35 }, false }, { { 0, 0 }, true },    { { w - 12, 6 }, true },
        { { w - 13, 6 }, false },  { { 10, 41 }, true },      { { -1, 10 }, false },
    };

    for (const auto& c : cases)
    {
        dragStarts = dragEnds = 0;
        content->mouseDown (mouseEventAt (*content, c.point));
        EXPECT_EQ (dragStarts, c.drags ? 1 : 0) << c.point.toString();
        EXPECT_EQ (inspect().dragging(), c.drags) << c.point.toString();

        // The release is reported only if the press started a drag.
        content->mouseUp (mouseEventAt (*content, c.point));
        EXPECT_EQ (dragEnds, c.drags ? 1 : 0) << c.point.toString();
    }
}

TEST_F (ContentFixture, GhostDragsOnlyWithShiftAndOtherFacesNeverFromTheirBody)
{
    content->setMode (ContentMode::ghost, Settings{});
    content->mouseDown (mouseEventAt (*content, { 200, 300 }));
    EXPECT_EQ (dragStarts, 0);

    content->mouseDown (mouseEventAt (*content, { 200, 300 }, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (dragStarts, 1);
    // Released without Shift: the key matters only when the button goes down, and the drag still
    // ends properly.
    content->mouseUp (mouseEventAt (*content, { 200, 300 }));
    EXPECT_EQ (dragEnds, 1);

    content->setMode (ContentMode::transition, Settings{});
    // This point lies in the header strip, which would drag on the calculator's face; here not
    // even Shift helps.
    content->mouseDown (mouseEventAt (*content, { 10, 10 }, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (dragStarts, 1) << "no drag while the window is in transition";

    content->setMode (ContentMode::settings, Settings{});
    content->mouseDown (mouseEventAt (*content, { 200, 300 }));
    content->mouseUp (mouseEventAt (*content, { 200, 300 }));
    EXPECT_EQ (dragStarts, 1);
    EXPECT_EQ (dragEnds, 1) << "a mouse-up without a drag reports nothing";
}

TEST_F (ContentFixture, GlobalGhostKeyWorksOnEveryFaceAndOtherKeysOnlyOnTheCalculator)
{
    const juce::KeyPress ctrlShiftG ('G', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'G');
    // On Linux and Windows JUCE's command modifier is the Ctrl key, so this differs from the first
    // only in its lowercase letter.
    const juce::KeyPress commandShiftG ('g', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier,
                                        'g');
    // The text is 7, the control code of Ctrl+G ('g' - 'a' + 1), so the shortcut has to be matched
    // by its key code and not by its text.
    const juce::KeyPress ctrlShiftGOnX11 ('G', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 7);
    const juce::KeyPress digit ('5', {}, '5');

    for (auto mode : { ContentMode::application, ContentMode::settings, ContentMode::palette, ContentMode::transition,
                       ContentMode::ghost })
    {
        content->setMode (mode, {});
        globalGhosts = 0;
        EXPECT_TRUE (content->keyPressed (ctrlShiftG));
        EXPECT_TRUE (content->keyPressed (commandShiftG));
        EXPECT_TRUE (content->keyPressed (ctrlShiftGOnX11));
        EXPECT_EQ (globalGhosts, 3);
        EXPECT_EQ (content->keyPressed (digit), mode == ContentMode::application);
    }

    content->setMode (ContentMode::application, {});
    // Without Shift it is not the shortcut, and the calculator must not take it for a typed
    // character either.
    EXPECT_FALSE (content->keyPressed (juce::KeyPress ('g', juce::ModifierKeys::ctrlModifier, 'g')));
    EXPECT_FALSE (content->keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
}

TEST_F (ContentFixture, SettingsButtonOpensOrClosesByFace)
{
    auto in = inspect();

    content->setMode (ContentMode::application, {});
    in.settingsButton().onClick();
    // From the palette the button closes the settings altogether instead of stepping back, so
    // closePalette stays at 0. On the ghost face it does nothing.
    content->setMode (ContentMode::palette, {});
    in.settingsButton().onClick();
    content->setMode (ContentMode::ghost, {});
    in.settingsButton().onClick();

    EXPECT_EQ (openSettings, 1);
    EXPECT_EQ (closeSettings, 1);
    EXPECT_EQ (closePalette, 0);
}

TEST_F (ContentFixture, MissingActionsAreSkipped)
{
    // Every action is now an empty std::function, and calling one throws std::bad_function_call,
    // so each use has to check first.
    content->setActions ({});
    auto in = inspect();

    in.closeButton().onClick();
    in.settingsButton().onClick();
    // The point is in the header strip, so this starts and ends a real drag with nobody to tell.
    content->mouseDown (mouseEventAt (*content, { 10, 10 }));
    content->mouseUp (mouseEventAt (*content, { 10, 10 }));
    // The shortcut still counts as used, even with no action behind it.
    EXPECT_TRUE (content->keyPressed (
        juce::KeyPress ('g', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'g')));
}

} // namespace
} // namespace VELMOR
