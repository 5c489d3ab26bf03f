/*
 * Drives the calculator content by keyboard in a real window and checks focus order, key handling,
 * shortcuts and accessibility. Keys enter through the window's peer and travel to the focused
 * component; the outcome is read from the display, the focus ring target, or counters raised by
 * the content's actions. Those actions merely record, so the tests switch faces themselves with
 * setMode. Tab counts rely on focus starting at the content and on each face's order of stops.
 */
#include "MessageLoop.h"
#include "MouseEvents.h"
#include "VELMORContentAccess.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

/** The content in a window of its own on the test's X server, holding the
    keyboard focus, with keys sent the way the window's peer delivers them
    (so Tab reaches JUCE's own focus traversal).
*/
class KeyboardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setSize (620, 620);
        window.addAndMakeVisible (content);
        content.setBounds (0, 0, 420, 620);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        // The window needs time to appear on the X server before it can be given the keyboard
        // focus.
        test::runMessageLoopFor (150);

        VELMORContent::Actions actions;
        // Each action leaves a trace in the fixture and does nothing else, so a count shows
        // exactly how often the content asked for it.
        actions.openSettings = [this] { ++counts.openSettings; };
        actions.closeSettings = [this] { ++counts.closeSettings; };
        actions.closePalette = [this] { ++counts.closePalette; };
        actions.ghostNow = [this] { ++counts.ghostNow; };
        actions.quit = [this] { ++counts.quit; };
        actions.openGhost = [this] { ++counts.openGhost; };
        actions.pinChanged = [this] (bool pinned) { pins.push_back (pinned); };
        content.setActions (std::move (actions));

        content.grabKeyboardFocus();
        test::runMessageLoopFor (50);
        // Without the focus, keys would go elsewhere and the later failures would mislead, so the
        // test ends here.
        ASSERT_TRUE (content.hasKeyboardFocus (false));
    }

    void TearDown() override { window.removeFromDesktop(); }

    // Usable only between SetUp and TearDown, while the window has a peer. The short loop run lets
    // work posted by the key finish before the caller checks results.
    void press (const juce::KeyPress& key)
    {
        window.getPeer()->handleKeyPress (key);
        test::runMessageLoopFor (20);
    }

    void tab (int times = 1, bool backwards = false)
    {
        for (int i = 0; i < times; ++i)
            press (juce::KeyPress (juce::KeyPress::tabKey,
                                   backwards ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys(), 0));
    }

    // A typed key carries its character as text, while a Ctrl chord carries a key code and no
    // text, so the two cannot be mistaken for each other.
    static juce::KeyPress typed (juce::juce_wchar c) { return juce::KeyPress ((int) c, {}, c); }
    static juce::KeyPress ctrl (int code) { return juce::KeyPress (code, juce::ModifierKeys::ctrlModifier, 0); }

    VELMORContentAccess reach() { return { content }; }
    juce::String display() { return reach().displayLabel().getText(); }

    // Declared before content, so it is destroyed after it: the window holds the content as a
    // child without owning it.
    juce::Component window;
    VELMORContent content;
    struct
    {
        int openSettings = 0, closeSettings = 0, closePalette = 0, ghostNow = 0, quit = 0, openGhost = 0;
    } counts;
    std::vector<bool> pins;
};

TEST_F (KeyboardFixture, TabVisitsEveryControlOfEachFaceInReadingOrderAndWraps)
{
    auto in = reach();
    // Expected number of Tab stops, and the first stop after the three header buttons where it can
    // be named. The application face has 24: three header buttons, 20 keys and the
    // previous-display toggle. A null fourth skips that check.
    struct Face
    {
        ContentMode mode;
        size_t stops;
        juce::Component* fourth;
    };

    // Header first (pin, settings, close), then the face: on the settings
    // face a slider's value box comes before the slider.
    for (const auto& face :
         { Face{ ContentMode::application, 24, &in.key (0) }, Face{ ContentMode::settings, 15, nullptr },
           Face{ ContentMode::palette, 16, &in.backButton() } })
    {
        content.setMode (face.mode, {});
        // Puts the focus back on the content itself, so the first Tab lands on stop 1 whatever the
        // previous face left focused.
        content.grabKeyboardFocus();
        const auto order = content.focusOrder();
        // Must hold before the indexing below, hence an assertion that ends the test.
        ASSERT_EQ (order.size(), face.stops) << (int) face.mode;
        EXPECT_EQ (order[0], &in.pinButton());
        EXPECT_EQ (order[2], &in.closeButton());
        if (face.fourth != nullptr)
        {
            EXPECT_EQ (order[3], face.fourth);
        }

        std::vector<juce::Component*> visited;
        for (size_t i = 0; i < face.stops; ++i)
        {
            tab();
            visited.push_back (content.focusRingTarget());
        }
        EXPECT_EQ (visited, order) << (int) face.mode;

        // The loop ended on the last stop, so one more Tab reaches the first, and Shift+Tab from
        // there returns to the last.
        tab();
        EXPECT_EQ (content.focusRingTarget(), order.front()) << "wraps round";
        tab (1, true);
        EXPECT_EQ (content.focusRingTarget(), order.back()) << "Shift+Tab goes back";
    }

    // The value box really is typed into when Tab reaches it.
    content.setMode (ContentMode::settings, {});
    content.grabKeyboardFocus();
    tab (4);
    // Four Tabs reach index 3, the value box. The keyboard focus must be in a text editor while
    // the ring target is still the entry from the focus order.
    EXPECT_NE (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()), nullptr);
    EXPECT_EQ (content.focusRingTarget(), content.focusOrder()[3]);
}

TEST_F (KeyboardFixture, SpacePressesTheFocusedKeyWhileTypedKeysAndReturnStayTheCalculators)
{
    auto in = reach();
    tab (8); // pin, settings, close, AC, ±, %, ÷, 7
    ASSERT_EQ (content.focusRingTarget(), &in.key (4));

    press (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    EXPECT_EQ (display(), "7");
    press (typed ('*'));
    press (typed ('6'));
    // If Return pressed the focused key, another 7 would be entered instead of 7 * 6 being worked
    // out.
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (display(), "42") << "Return is \"=\", not a press of the focused key";
    EXPECT_EQ (content.focusRingTarget(), &in.key (4)) << "typing keeps the focus where Tab put it";

    press (juce::KeyPress (juce::KeyPress::F9Key));
    EXPECT_EQ (display(), "-42");
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (display(), "0");

    // A toggle is toggled by Space.
    tab (16);
    // The focus was still on stop 8, so 16 more Tabs reach stop 24, the last. This also shows that
    // F9 and Escape did not move it.
    ASSERT_EQ (content.focusRingTarget(), &in.previousDisplayToggle());
    const bool before = in.previousDisplayToggle().getToggleState();
    press (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    EXPECT_NE (in.previousDisplayToggle().getToggleState(), before);
}

TEST_F (KeyboardFixture, AClickEndsTheFocusRingAndLeavesNoKeyToPressAgain)
{
    auto in = reach();
    tab (8);
    ASSERT_NE (content.focusRingTarget(), nullptr);

    auto& eight = in.key (5);
    // The click is imitated in two steps: the content is told of a mouse press on the key, which
    // ends the ring, then the key's click handler enters the 8.
    content.mouseDown (test::mouseEventAt (eight, { 10, 10 }));
    eight.onClick();
    EXPECT_EQ (content.focusRingTarget(), nullptr);
    EXPECT_TRUE (content.hasKeyboardFocus (false)) << "the clicked key took no focus";

    // Space would give 87 if the focus were still on the 7 key, and 88 if the click had moved it
    // to the 8. Return evaluates a lone 8, which stays 8.
    press (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (display(), "8");
    EXPECT_FALSE (in.key (5).hasKeyboardFocus (false));
}

TEST_F (KeyboardFixture, ShortcutsReachTheHeaderFromEveryFaceAndEscapeStepsBack)
{
    content.setMode (ContentMode::application, {});
    // Upper and lower case count as the same shortcut, so the second press undoes the first:
    // pinned, then unpinned.
    press (ctrl ('p'));
    press (ctrl ('P'));
    EXPECT_EQ (pins, (std::vector<bool>{ true, false }));

    press (ctrl (','));
    EXPECT_EQ (counts.openSettings, 1);
    press (ctrl ('h'));
    EXPECT_EQ (counts.ghostNow, 1);
    press (ctrl ('q'));
    EXPECT_EQ (counts.quit, 1);

    content.setMode (ContentMode::settings, {});
    content.grabKeyboardFocus();
    tab (5); // onto a slider: Escape still closes the settings
    // Stop 4 is the value box and stop 5 its slider. As the action only counts, the settings face
    // stays up and Ctrl+comma can ask to close it a second time.
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (counts.closeSettings, 1);
    press (ctrl (','));
    EXPECT_EQ (counts.closeSettings, 2);

    content.setMode (ContentMode::palette, {});
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (counts.closePalette, 1) << "Escape on the palette goes back to the settings";

    // The ghost takes none of them.
    content.setMode (ContentMode::ghost, {});
    // Both counts keep the value 1 reached on the application face, so any reaction of the ghost
    // would show as 2.
    press (ctrl ('h'));
    press (ctrl (','));
    EXPECT_EQ (counts.ghostNow, 1);
    EXPECT_EQ (counts.openSettings, 1);
}

TEST_F (KeyboardFixture, ControlsAreNamedInWordsWithTheirShortcuts)
{
    auto in = reach();
    const auto titleOf = [] (juce::Component& c) { return c.getAccessibilityHandler()->getTitle(); };
    // The shortcut is read from a component property, with key names spelled as X11 keysyms, such
    // as "slash" or "BackSpace".
    const auto shortcutOf = [] (juce::Component& c) { return c.getProperties()["keyboardShortcut"].toString(); };

    struct KeyCase
    {
        // Position in the key grid, counted from 0 in reading order; the title must be a word even
        // where the key shows a symbol.
        size_t index;
        const char *title, *shortcut;
    };
    for (const auto& c : { KeyCase{ 0, "clear", "Escape" }, KeyCase{ 1, "change sign", "F9" },
                           KeyCase{ 3, "divide", "slash" }, KeyCase{ 4, "7", "7" }, KeyCase{ 7, "times", "asterisk" },
                           KeyCase{ 11, "minus", "minus" }, KeyCase{ 17, "decimal point", "period" },
                           KeyCase{ 18, "backspace", "BackSpace" }, KeyCase{ 19, "equals", "Return" } })
    {
        EXPECT_EQ (titleOf (in.key (c.index)), c.title);
        EXPECT_EQ (shortcutOf (in.key (c.index)), c.shortcut);
    }

    EXPECT_EQ (titleOf (in.pinButton()), "Pin");
    EXPECT_EQ (shortcutOf (in.pinButton()), "<Control>p");
    EXPECT_EQ (titleOf (in.settingsButton()), "Settings");
    EXPECT_EQ (titleOf (in.closeButton()), "Close");

    // The same handler is asked again after setMode, so it has to report the button's current
    // state, not the one it had when fetched.
    auto* pin = in.pinButton().getAccessibilityHandler();
    EXPECT_EQ (pin->getRole(), juce::AccessibilityRole::toggleButton);
    content.setMode (ContentMode::application,
                     []
                     {
                         Settings s;
                         s.pinned = true;
                         return s;
                     }());
    EXPECT_TRUE (pin->getCurrentState().isChecked());

    content.setMode (ContentMode::palette, {});
    EXPECT_EQ (titleOf (in.swatch (0)), "white");
    EXPECT_EQ (titleOf (in.swatch (9)), "sky blue");
    EXPECT_EQ (titleOf (in.swatch (11)), "purple");
    EXPECT_EQ (titleOf (in.backButton()), "Back");

    // The display reads as the value it shows.
    content.setMode (ContentMode::application, {});
    content.dispatchCalculatorCommand ({ CalculatorCommand::Kind::digit, 5 });
    auto* text = in.displayLabel().getAccessibilityHandler()->getTextInterface();
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getAllText(), "5");
}

TEST_F (KeyboardFixture, TheContentIsAGroupNamedByItsFaceAndAPressOpensOnlyTheGhost)
{
    auto* handler = content.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);

    struct FaceCase
    {
        ContentMode mode;
        const char* title;
        int opens;
    };
    for (const auto& c :
         { FaceCase{ ContentMode::application, "Calculator", 0 }, FaceCase{ ContentMode::settings, "Settings", 0 },
           FaceCase{ ContentMode::palette, "Colour palette", 0 }, FaceCase{ ContentMode::ghost, "Ghost", 1 } })
    {
        content.setMode (c.mode, {});
        EXPECT_EQ (handler->getTitle(), c.title);
        // Reset for each face, so the expected value is the number of openings caused by this one
        // press.
        counts.openGhost = 0;
        // The call's own result is ignored; what matters is that openGhost runs once on the ghost
        // and not at all on the other faces.
        handler->getActions().invoke (juce::AccessibilityActionType::press);
        EXPECT_EQ (counts.openGhost, c.opens) << c.title;
    }
}

} // namespace
} // namespace VELMOR
