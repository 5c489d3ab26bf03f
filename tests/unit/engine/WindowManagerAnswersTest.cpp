#include "engine/WindowManagerAnswers.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using Rect = juce::Rectangle<int>;

const Rect asked{ 988, 0, 210, 310 };

TEST (WindowManagerAnswersTest, TheAnswerIsTakenOnceTheWindowManagerFallsQuietOrAtTheLimit)
{
    struct Case
    {
        const char* what;
        Rect actual;
        double lastReport; // ms after the move; negative: none since
        double now;        // ms after the move
        bool answered;
    };

    const Case cases[] = {
        { "the place asked for, at once", asked, -1.0, 10.0, false },
        { "the place asked for, once quiet", asked, -1.0, WindowManagerAnswers::answerTime, true },
        { "elsewhere, still reporting", { 0, 0, 210, 310 }, 900.0, 1000.0, false },
        { "elsewhere, reporting until the limit", { 0, 0, 210, 310 }, 1990.0, WindowManagerAnswers::answerLimit, true },
        // An earlier asked place: the window manager catching up is waited
        // for until it has been silent for the whole limit.
        { "on the way, reporting", { 600, 250, 210, 310 }, 2500.0, 3000.0, false },
        { "on the way, silent for the limit", { 600, 250, 210, 310 }, 900.0, 2900.0, true },
    };

    for (const auto& c : cases)
    {
        WindowManagerAnswers answers;
        answers.movedTo ({ 600, 250, 210, 310 }, -500.0);
        answers.movedTo (asked, 0.0);
        answers.await (asked);

        if (c.lastReport >= 0.0)
            answers.windowReported (c.lastReport);

        const auto answer = answers.takeAnswer (c.actual, c.now);
        EXPECT_EQ (answer.has_value(), c.answered) << c.what;
        EXPECT_EQ (answers.isAwaiting(), ! c.answered) << c.what;

        if (answer.has_value())
            EXPECT_EQ (answer->actual, c.actual) << c.what;
    }
}

TEST (WindowManagerAnswersTest, RefusedMovesNarrowTheAllowedAreaAndStopTheGhostAfterThree)
{
    const DisplayList::Display display{ { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 } };
    WindowManagerAnswers answers;
    EXPECT_EQ (answers.allowedArea (display), display.userArea);

    // The window manager keeps windows off a bar of its own at the top.
    const Rect top{ 800, 0, 210, 310 };
    const Rect keptBelow{ 800, 30, 210, 310 };

    for (int refusal = 1; refusal <= WindowManagerAnswers::maximumRefusals; ++refusal)
    {
        EXPECT_FALSE (answers.keepsRefusing()) << refusal;
        answers.refused ({ top, keptBelow, false }, &display);
    }

    EXPECT_TRUE (answers.keepsRefusing());
    EXPECT_EQ (answers.allowedArea (display).getY(), 30);

    // A window put back at a place on the way is asked again only while the
    // window manager has not refused the engine's moves too often.
    EXPECT_FALSE (answers.asksAgainAfterPutBack());

    // A place on the way says nothing of what is allowed; another display
    // keeps its own area.
    const DisplayList::Display other{ { 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 } };
    answers.refused ({ { 1920, 0, 210, 310 }, { 1920, 500, 210, 310 }, true }, &other);
    EXPECT_EQ (answers.allowedArea (other), other.userArea);

    // An accepted move ends the run of refusals; a new work area forgets the rest.
    answers.accepted();
    EXPECT_FALSE (answers.keepsRefusing());
    EXPECT_TRUE (answers.asksAgainAfterPutBack());
    answers.workAreaChanged();
    EXPECT_EQ (answers.allowedArea (display), display.userArea);
}

TEST (WindowManagerAnswersTest, ALostSizeIsAskedAgainAFewTimesThenOnlyReported)
{
    WindowManagerAnswers answers;
    EXPECT_FALSE (answers.checkSize ({ 0, 0, 100, 100 }, 0.0).lost) << "nothing asked yet";

    answers.movedTo (asked, 0.0);
    EXPECT_FALSE (answers.checkSize (asked + juce::Point<int> (5, 5), 10.0).lost) << "moved, same size";

    const Rect halfShrunk{ 988, 0, 392, 579 };

    for (int attempt = 0; attempt < WindowManagerAnswers::maximumRefusals; ++attempt)
    {
        const auto check = answers.checkSize (halfShrunk, 10.0);
        EXPECT_TRUE (check.lost);
        EXPECT_EQ (check.askAgain, std::optional<Rect> (asked)) << attempt;
    }

    const auto check = answers.checkSize (halfShrunk, 10.0);
    EXPECT_TRUE (check.lost);
    EXPECT_FALSE (check.askAgain.has_value());

    answers.accepted();
    EXPECT_TRUE (answers.checkSize (halfShrunk, 10.0).askAgain.has_value());
}

TEST (WindowManagerAnswersTest, AUserDragForgetsWhatWasAskedFor)
{
    WindowManagerAnswers answers;
    answers.movedTo ({ 600, 250, 210, 310 }, 0.0);
    answers.movedTo (asked, 16.0);
    answers.await (asked);
    ASSERT_TRUE (answers.isOnTheWay ({ 600, 250, 210, 310 }, 20.0));

    answers.userTakesWindow();

    EXPECT_FALSE (answers.isAwaiting());
    EXPECT_FALSE (answers.isOnTheWay ({ 600, 250, 210, 310 }, 20.0));
    EXPECT_FALSE (answers.checkSize ({ 0, 0, 100, 100 }, 20.0).lost);
}

} // namespace
} // namespace VELMOR
