/*
 * Drives the calculator through a real content component and checks the text on its display, using
 * direct commands, key presses and button clicks. The fixture turns a string into commands,
 * dispatches them one at a time and reads the display label after each. Calculator state lives in
 * the content and carries over between calls within a test, so a test that needs a clean start
 * sends a clear or builds a new content. The last tests destroy and rebuild the content to check
 * what passes through the preferences store from one run to the next.
 */
#include "TemporaryHome.h"
#include "VELMORContentAccess.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using Kind = CalculatorCommand::Kind;

/** Keys written as text: digits, ".", "+", "-", "*", "/", "%", "n" (negate),
    "=", "C" (clear), "<" (backspace).
*/
std::vector<CalculatorCommand> commandsFor (const juce::String& keys)
{
    std::vector<CalculatorCommand> commands;

    for (auto c : keys)
    {
        switch (c)
        {
            case '.':
                commands.push_back ({ Kind::decimalPoint, 0 });
                break;
            case '+':
                commands.push_back ({ Kind::add, 0 });
                break;
            case '-':
                commands.push_back ({ Kind::subtract, 0 });
                break;
            case '*':
                commands.push_back ({ Kind::multiply, 0 });
                break;
            case '/':
                commands.push_back ({ Kind::divide, 0 });
                break;
            case '%':
                commands.push_back ({ Kind::percent, 0 });
                break;
            case 'n':
                commands.push_back ({ Kind::negate, 0 });
                break;
            case '=':
                commands.push_back ({ Kind::equals, 0 });
                break;
            case 'C':
                commands.push_back ({ Kind::clear, 0 });
                break;
            case '<':
                commands.push_back ({ Kind::backspace, 0 });
                break;
            // Every character without a case of its own lands here, so a stray letter does not
            // fail by itself: 'a' would become the digit value 49.
            default:
                commands.push_back ({ Kind::digit, (int) (c - '0') });
                break;
        }
    }

    return commands;
}

class KeypadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content = std::make_unique<VELMORContent>();
        content->setSize (420, 620);
    }

    /** Runs the keys and returns the display after each of them, space-separated. */
    juce::String displaysAfter (const juce::String& keys)
    {
        // Nothing is cleared first: the keys continue from whatever the previous call left, and
        // several tests build on that.
        juce::StringArray shown;
        for (auto command : commandsFor (keys))
        {
            content->dispatchCalculatorCommand (command);
            shown.add (inspect().displayLabel().getText());
        }
        return shown.joinIntoString (" ");
    }

    // Runs the keys for their effect and reads the label once more, so an empty key string returns
    // the display as it stands.
    juce::String displayAfter (const juce::String& keys)
    {
        displaysAfter (keys);
        return inspect().displayLabel().getText();
    }

    // Built anew on each call from the content that exists now, because restartWith and some tests
    // replace the content.
    VELMORContentAccess inspect() { return { *content }; }

    // Loads through a store of its own, so that tests see what was saved and not what the content
    // holds in memory.
    CalculatorPreferences savedPreferences() const { return CalculatorPreferencesStore().load(); }

    /** Quits the content (which saves its own display) and starts a new one
        from preferences holding the given last display.
    */
    void restartWith (const juce::String& lastDisplay)
    {
        // The old content has to go first: its own save on quitting would otherwise overwrite the
        // preferences written below.
        content.reset();
        CalculatorPreferences saved;
        saved.lastDisplay = lastDisplay;
        CalculatorPreferencesStore().save (saved);
        content = std::make_unique<VELMORContent>();
    }

    std::unique_ptr<VELMORContent> content;
};

TEST_F (KeypadFixture, KeySequencesShowTheExpectedDisplays)
{
    struct Case
    {
        // One command per character; the displays hold one text for each of them, so both sides
        // have the same number of steps.
        const char* keys;
        const char* displays;
    };

    // Operations run left to right: 2+3*4 gives 20, not 14. A repeated "=" applies the last
    // operation again (5, 8, 11), and "5+==" takes the shown 5 as the missing operand. After a
    // result, a digit starts afresh and drops that repetition, so "2+3=4=" stays at 4. Percent
    // after + means a share of the left operand (10% of 200 is 20), but after * it is a plain
    // hundredth (0.1). After Error only a digit or the point gets through. Backspace leaves an
    // operator's display and a computed result alone.
    const Case cases[]{
        { "00", "0 0" },
        { "n5", "0 5" },
        { "2+3===", "2 2 3 5 8 11" },
        { "2+3=4=", "2 2 3 5 4 4" },
        { "5+==", "5 5 10 15" },
        { "2+3=+1=", "2 2 3 5 5 1 6" },
        { "2+*3=", "2 2 2 3 6" },
        { "2+3*4=", "2 2 3 5 4 20" },
        { "5/0=+7", "5 5 0 Error Error 7" },
        { "5/0=-=%n<.", "5 5 0 Error Error Error Error Error Error 0." },
        { "50*10%=", "5 50 50 1 10 0.1 5" },
        { "200+10%=", "2 20 200 200 1 10 20 220" },
        { "5+<", "5 5 5" },
        { "2+3=<", "2 2 3 5 5" },
        { "5=<", "5 5 0" },
        { "5n<", "5 -5 0" },
        { ".5<", "0. 0.5 0." },
        { ".n", "0. -0." },
        { "0.1+0.2=", "0 0. 0.1 0.1 0 0. 0.2 0.3" },
        { "12C", "1 12 0" },
        { "9.5%", "9 9. 9.5 0.095" },
    };

    for (const auto& c : cases)
    {
        // Clear must also drop a pending operation: "5+<" leaves its + open, and without this the
        // next case would show 7 instead of 2 at its own "+".
        content->dispatchCalculatorCommand ({ Kind::clear, 0 });
        EXPECT_EQ (displaysAfter (c.keys), c.displays) << c.keys;
    }
}

TEST_F (KeypadFixture, AtMostSixteenDigitsCanBeTyped)
{
    // Seventeen digits are typed and the last one is dropped.
    EXPECT_EQ (displayAfter ("12345678901234567"), "1234567890123456");
    content->dispatchCalculatorCommand ({ Kind::clear, 0 });
    // The 1 and fifteen decimals make sixteen digits; the remaining three are dropped, although
    // the text is 18 characters long.
    EXPECT_EQ (displayAfter ("1n.234567890123456789"), "-1.234567890123456") << "'.' and '-' do not count";
}

TEST_F (KeypadFixture, DigitValuesOutsideZeroToNineAreLimited)
{
    // The -4 must leave the zero standing, and the 12 must count as 9, which replaces that zero as
    // any typed digit does.
    content->dispatchCalculatorCommand ({ Kind::digit, -4 });
    content->dispatchCalculatorCommand ({ Kind::digit, 12 });
    EXPECT_EQ (inspect().displayLabel().getText(), "9");
}

TEST_F (KeypadFixture, DisplayFontShrinksWithLength)
{
    struct Case
    {
        const char* keys;
        float height;
    };

    // The cases sit on the steps: 10 characters still get 48, 11 to 14 get 39, and from 15 on 31.
    // The last one has 16 digits, a minus and a point, 18 characters in all.
    for (const auto& c : { Case{ "1234567890", 48.0f }, Case{ "12345678901", 39.0f }, Case{ "12345678901234", 39.0f },
                           Case{ "123456789012345", 31.0f }, Case{ "1234567890123456n.", 31.0f } })
    {
        content->dispatchCalculatorCommand ({ Kind::clear, 0 });
        displaysAfter (c.keys);
        EXPECT_EQ (inspect().displayLabel().getFont().getHeight(), c.height) << c.keys;
        EXPECT_TRUE (inspect().displayLabel().getFont().isBold());
    }

    // Typing and formatting never reach 19 characters; a longer text still gets the smallest font.
    inspect().calculator().display = "-1234567890.12345678";
    // The text was written straight into the calculator, past the command path, so the label has
    // to be refreshed by hand.
    content->refreshCalculatorDisplay();
    EXPECT_EQ (inspect().displayLabel().getFont().getHeight(), 24.0f);
}

TEST_F (KeypadFixture, EveryKeySavesTheDisplayAndAnErrorSavesZero)
{
    displaysAfter ("12+");
    EXPECT_EQ (savedPreferences().lastDisplay, "12");

    displaysAfter ("3.5");
    EXPECT_EQ (savedPreferences().lastDisplay, "3.5");

    // The 3.5 was the second operand of "12+", so "/" first gives 15.5, and dividing that by 0
    // ends in Error.
    displaysAfter ("/0=");
    ASSERT_EQ (inspect().displayLabel().getText(), "Error");
    EXPECT_EQ (savedPreferences().lastDisplay, "0");

    displaysAfter ("+");
    EXPECT_EQ (savedPreferences().lastDisplay, "0") << "ignored keys save too";
}

TEST_F (KeypadFixture, KeyboardMapsCharactersNumpadAndEditingKeys)
{
    struct Case
    {
        juce::KeyPress key;
        const char* display;
    };

    // One running calculation, not separate cases: each row starts from the display of the row
    // before, so rows cannot be moved or removed alone. It goes 73 * 2 = 146, 146 - 6 = 140, 140 /
    // 4 = 35, then 35% = 0.35, which the delete keys shorten to "0.3" and "0.". Escape clears.
    const Case cases[]{
        { juce::KeyPress ('7', {}, '7'), "7" },
        { juce::KeyPress (juce::KeyPress::numberPad3), "73" },
        { juce::KeyPress (juce::KeyPress::numberPadDecimalPoint), "73." },
        { juce::KeyPress (juce::KeyPress::backspaceKey), "73" },
        { juce::KeyPress (juce::KeyPress::numberPadMultiply), "73" },
        { juce::KeyPress ('2', {}, '2'), "2" },
        { juce::KeyPress (juce::KeyPress::returnKey), "146" },
        { juce::KeyPress ('-', {}, '-'), "146" },
        { juce::KeyPress ('6', {}, '6'), "6" },
        { juce::KeyPress ('=', {}, '='), "140" },
        { juce::KeyPress ('/', {}, '/'), "140" },
        { juce::KeyPress (juce::KeyPress::numberPad4), "4" },
        { juce::KeyPress (juce::KeyPress::numberPadEquals), "35" },
        { juce::KeyPress ('%', {}, '%'), "0.35" },
        { juce::KeyPress (juce::KeyPress::deleteKey), "0.3" },
        { juce::KeyPress (juce::KeyPress::numberPadDelete), "0." },
        { juce::KeyPress ('*', {}, '*'), "0." },
        { juce::KeyPress (juce::KeyPress::escapeKey), "0" },
        { juce::KeyPress (juce::KeyPress::numberPadAdd), "0" },
        { juce::KeyPress ('.', {}, '.'), "0." },
        { juce::KeyPress (juce::KeyPress::numberPadSubtract), "0" },
        { juce::KeyPress (juce::KeyPress::numberPadDivide), "0" },
        { juce::KeyPress ('+', {}, '+'), "0" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (content->keyPressed (c.key)) << c.key.getTextDescription();
        EXPECT_EQ (inspect().displayLabel().getText(), c.display) << c.key.getTextDescription();
    }

    // Returning false tells JUCE that the key was not used, so it can be offered to other
    // components.
    EXPECT_FALSE (content->keyPressed (juce::KeyPress ('a', {}, 'a')));
    EXPECT_FALSE (content->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
}

TEST_F (KeypadFixture, KeypadButtonsCarryTheirLabelsAndCommands)
{
    // In reading order, four to a row. Labels beyond ASCII are spelled as UTF-8 bytes and must go
    // through fromUTF8, since juce::String's plain char constructor expects ASCII.
    const char* labels[]{ "AC",           "\xc2\xb1", "%", "\xc3\xb7", "7", "8", "9", "\xc3\x97",     "4", "5", "6",
                          "\xe2\x88\x92", "1",        "2", "3",        "+", "0", ".", "\xe2\x8c\xab", "=" };

    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ (inspect().key (i).getButtonText(), juce::String::fromUTF8 (labels[i])) << i;
        EXPECT_EQ (inspect().key (i).getTooltip(), juce::String::fromUTF8 (labels[i])) << i;
    }

    // Every key once, by click: 123 + 456 − 789 × 0.2 ÷ 4 = ± % AC.
    juce::StringArray shown;
    // The indices point into the labels above. The steps give 579, -210, -42 and -10.5; the sign
    // key then makes 10.5, and percent, with nothing pending, 0.105. The second 5 (index 9) is
    // typed only for backspace to remove it.
    for (size_t i :
         { 12u, 13u, 14u, 15u, 8u, 9u, 10u, 11u, 4u, 5u, 6u, 7u, 16u, 17u, 9u, 18u, 13u, 3u, 8u, 19u, 1u, 2u, 0u })
    {
        // Calls the handler directly, without a mouse or a window; a button with no handler would
        // throw std::bad_function_call here.
        inspect().key (i).onClick();
        shown.add (inspect().displayLabel().getText());
    }

    EXPECT_EQ (shown.joinIntoString (" "),
               "1 12 123 123 4 45 456 579 7 78 789 -210 0 0. 0.5 0. 0.2 -42 4 -10.5 10.5 0.105 0");
}

TEST_F (KeypadFixture, PreviousDisplayIsRestoredAsAFreshResult)
{
    restartWith ("12.5");
    EXPECT_EQ (inspect().displayLabel().getText(), "12.5");
    EXPECT_TRUE (inspect().previousDisplayToggle().getToggleState());
    EXPECT_EQ (displayAfter ("3"), "3") << "typing starts a new number";

    // A second restart is needed because the typed 3 has replaced the restored number. This time
    // an operator comes first and takes 12.5 as its left operand.
    restartWith ("12.5");
    EXPECT_EQ (displayAfter ("+3="), "15.5");
}

TEST_F (KeypadFixture, RestoreFormatsOrRejectsTheSavedText)
{
    struct Case
    {
        const char* saved;
        const char* shown;
    };

    // The saved text is read as a number and formatted again, so the spaces and the trailing zero
    // go. 1e400 is beyond the range of a double and falls back to 0, while "12abc" keeps its
    // leading number.
    for (const auto& c : { Case{ "  7.50 ", "7.5" }, Case{ "", "0" }, Case{ "Error", "0" }, Case{ "-0", "0" },
                           Case{ "1e400", "0" }, Case{ "12abc", "12" } })
    {
        restartWith (c.saved);
        EXPECT_EQ (inspect().displayLabel().getText(), c.shown) << c.saved;
    }
}

TEST_F (KeypadFixture, PreviousDisplayOffStartsAtZeroAndTheToggleIsSaved)
{
    displaysAfter ("42");
    inspect().previousDisplayToggle().setToggleState (false, juce::dontSendNotification);
    // The state was set without a notification, so the handler is run by hand, once, as a click
    // would.
    inspect().previousDisplayToggle().onClick();

    const auto saved = savedPreferences();
    EXPECT_FALSE (saved.previousDisplay);
    // Switching the toggle off keeps the stored number; only the next start ignores it.
    EXPECT_EQ (saved.lastDisplay, "42");

    // Without this reset, the assignment below would build the new content before the old one had
    // quit.
    content.reset();
    content = std::make_unique<VELMORContent>();
    EXPECT_EQ (inspect().displayLabel().getText(), "0");
    EXPECT_FALSE (inspect().previousDisplayToggle().getToggleState());
}

TEST_F (KeypadFixture, AnUnreadablePreferencesFileIsKeptUntilTheUserTypes)
{
    // The content must quit before the file is spoiled, or its save on quitting would replace the
    // broken text.
    content.reset();
    const auto file = CalculatorPreferencesStore().getFile();
    const auto keptText = file.getSiblingFile (file.getFileName() + ".unreadable");
    // The closing brace is missing, so the text is not valid JSON.
    const juce::String typo (R"({"previousDisplay": false, "lastDisplay": "7")");
    ASSERT_TRUE (file.replaceWithText (typo));

    // The calculator starts on the defaults and quits without saving over it.
    content = std::make_unique<VELMORContent>();
    EXPECT_EQ (inspect().displayLabel().getText(), "0");
    // The broken text says false, yet the toggle is on: nothing is picked out of a file that does
    // not parse.
    EXPECT_TRUE (inspect().previousDisplayToggle().getToggleState());
    content.reset();
    EXPECT_EQ (file.loadFileAsString(), typo);
    EXPECT_FALSE (keptText.exists());

    // A key writes the display, and only the display; the text is kept beside it.
    content = std::make_unique<VELMORContent>();
    displaysAfter ("42");
    EXPECT_EQ (keptText.loadFileAsString(), typo);
    // Parsed as raw JSON, because a loaded CalculatorPreferences has a previousDisplay value in
    // any case and could not show that the key is absent.
    const auto saved = juce::JSON::parse (file);
    EXPECT_EQ (saved.getProperty ("lastDisplay", {}).toString(), "42");
    EXPECT_FALSE (saved.hasProperty ("previousDisplay")) << "the user never chose it in this copy";
}

} // namespace
} // namespace VELMOR
