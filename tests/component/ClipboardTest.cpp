/*
 * Checks copy and paste on the calculator by sending key presses to a content component and
 * comparing the display with the system clipboard. The fixture types ordinary keys, presses Ctrl
 * with a letter, and pastes by filling the clipboard before pressing Ctrl+V. The tests really
 * overwrite the system clipboard, and its text lasts from one step to the next, which is how they
 * show that a refused copy changed nothing.
 */
#include "VELMORContentAccess.h"

#include "persistence/CalculatorPreferencesStore.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using Kind = CalculatorCommand::Kind;

class ClipboardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content = std::make_unique<VELMORContent>();
        content->setSize (420, 620);
    }

    /** Types keys written as text: digits, ".", "+", "*", "/", "=". */
    void type (const juce::String& keys)
    {
        for (const auto c : keys)
            content->keyPressed (juce::KeyPress (c, {}, c));
    }

    // Takes a lowercase letter: 'c' becomes code 3 and 'v' 22. The result tells whether the
    // content used the key.
    bool pressWithCtrl (char letter)
    {
        // X11 reports Ctrl+letter with the control code as its text.
        return content->keyPressed (juce::KeyPress (letter, juce::ModifierKeys::ctrlModifier,
                                                    static_cast<juce::juce_wchar> (letter - 'a' + 1)));
    }

    juce::String paste (const juce::String& clipboardText)
    {
        juce::SystemClipboard::copyTextToClipboard (clipboardText);
        EXPECT_TRUE (pressWithCtrl ('v'));
        return display();
    }

    juce::String display() { return VELMORContentAccess{ *content }.displayLabel().getText(); }

    std::unique_ptr<VELMORContent> content;
};

TEST_F (ClipboardFixture, CopyTakesTheDisplayExactlyAsShownButNeverAnError)
{
    type ("12.5*3=");
    ASSERT_EQ (display(), "37.5");
    ASSERT_TRUE (pressWithCtrl ('c'));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "37.5");

    type ("0.");
    pressWithCtrl ('c');
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "0.");

    // Zero divided by zero shows Error; the copy that follows must leave the earlier "0." on the
    // clipboard.
    type ("/0=");
    ASSERT_EQ (display(), "Error");
    pressWithCtrl ('c');
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "0.");
}

TEST_F (ClipboardFixture, APastedNumberBecomesTheEntryAsIfTyped)
{
    struct Case
    {
        const char* before; // keys typed first
        const char* pasted;
        const char* shown;
        const char* after; // keys typed after the paste
        const char* result;
    };

    // A paste replaces the entry being typed (5+12 with 3 pasted gives 8) and, after a result,
    // ends the repetition of "=". Twenty digits are cut to sixteen, and "0.50" keeps its zero as
    // typed text would. Refused text leaves 42 standing; that includes "1,234", although "1,234.5"
    // is taken.
    const Case cases[]{
        { "", "1,234.5", "1234.5", "+1=", "1235.5" },
        { "5+",
          "\xe2\x88\x92"
          "2",
          "-2", "=", "3" },
        { "5+12", "3", "3", "=", "8" },
        { "2+3=", "4", "4", "=", "4" },
        { "", "12345678901234567890", "1234567890123456", "", "1234567890123456" },
        { "", "1.5e3", "1500", "*2=", "3000" },
        { "", "6.02e23", "6.02e+23", "/2=", "3.01e+23" },
        { "", "0.50", "0.50", "", "0.50" },
        { "5/0=", "7", "7", "+1=", "8" },
        { "42", "hello", "42", "", "42" },
        { "42", "1,234", "42", "", "42" },
        { "42", "1e999", "42", "", "42" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pasted);
        content = std::make_unique<VELMORContent>();
        type (c.before);

        EXPECT_EQ (paste (juce::String::fromUTF8 (c.pasted)), juce::String (c.shown));
        EXPECT_EQ (CalculatorPreferencesStore().load().lastDisplay, juce::String (c.shown));

        type (c.after);
        EXPECT_EQ (display(), juce::String (c.result));
    }
}

TEST_F (ClipboardFixture, TheKeysDoNothingOnOtherFaces)
{
    type ("42");
    juce::SystemClipboard::copyTextToClipboard ("7");

    for (const auto mode : { ContentMode::settings, ContentMode::palette, ContentMode::ghost })
    {
        content->setMode (mode, {});
        EXPECT_FALSE (pressWithCtrl ('v'));
        EXPECT_FALSE (pressWithCtrl ('c'));
    }

    // Back on the calculator, the 42 shows that no paste got through, and the 7 that no copy did.
    content->setMode (ContentMode::application, {});
    EXPECT_EQ (display(), "42");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "7");
}

} // namespace
} // namespace VELMOR
