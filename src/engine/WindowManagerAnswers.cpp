/*
 * Keeps the times and places of the engine's own moves and judges the window's reported rectangles
 * against them. A move goes in through movedTo, and takeAnswer later gives one answer for the
 * awaited place. The caller passes that answer to accepted or refused, which update the refusal
 * counts and the learned areas that allowedArea reads.
 */
#include "engine/WindowManagerAnswers.h"

#include "engine/GhostGeometry.h"

#include <algorithm>

namespace VELMOR
{

void WindowManagerAnswers::movedTo (juce::Rectangle<int> taken, double now)
{
    lastOwnMove = now;
    askedPlaces.add (taken, now);
}

std::optional<WindowManagerAnswers::Answer> WindowManagerAnswers::takeAnswer (juce::Rectangle<int> actual, double now)
{
    if (! awaitedPlace.has_value())
        return std::nullopt;

    const auto sinceMove = now - lastOwnMove;
    const auto sinceReport = now - lastWindowReport;
    const auto onTheWay = actual != *awaitedPlace && askedPlaces.isOnTheWay (actual, now);
    const auto quiet = sinceMove >= answerTime && sinceReport >= answerTime;

    // With a move at 1000 and the last report at 1100, an ordinary place is taken from 1250, but
    // one still on the way only from 3100.
    if (onTheWay ? sinceMove < answerLimit || sinceReport < answerLimit : ! quiet && sinceMove < answerLimit)
        return std::nullopt;

    const Answer answer{ *awaitedPlace, actual, onTheWay };
    awaitedPlace.reset();
    return answer;
}

WindowManagerAnswers::SizeCheck WindowManagerAnswers::checkSize (juce::Rectangle<int> reported, double now)
{
    const auto latest = askedPlaces.latest (now);

    // Only width and height are compared, so a window that merely moved has not lost its size.
    if (! latest.has_value() ||
        (reported.getWidth() == latest->getWidth() && reported.getHeight() == latest->getHeight()))
        return {};

    SizeCheck check{ true, std::nullopt };

    // After three requests a wrong size is still reported as lost, but without a place to ask for;
    // accepted() starts the count again.
    if (refusedSizes < maximumRefusals)
    {
        ++refusedSizes;
        check.askAgain = latest;
    }

    return check;
}

void WindowManagerAnswers::accepted() noexcept
{
    refusedMoves = 0;
    refusedSizes = 0;
}

void WindowManagerAnswers::refused (const Answer& answer, const DisplayList::Display* display)
{
    // Counted before the early return, so refusals without a known display also lead to
    // keepsRefusing().
    ++refusedMoves;

    // Places on the way say nothing of what the window manager allows.
    if (display == nullptr || answer.onTheWay)
        return;

    auto learned = std::find_if (allowedAreas.begin(), allowedAreas.end(),
                                 [display] (const auto& a) { return a.display == display->totalArea; });

    if (learned == allowedAreas.end())
        learned = allowedAreas.insert (allowedAreas.end(), { display->totalArea, display->userArea });

    // Starts from the area learned so far, so successive refusals build on each other.
    learned->allowed = GhostGeometry::allowedAfterMove (learned->allowed, answer.asked, answer.actual);
}

bool WindowManagerAnswers::asksAgainAfterPutBack() noexcept
{
    if (keepsRefusing())
        return false;

    ++refusedMoves;
    return true;
}

void WindowManagerAnswers::workAreaChanged()
{
    allowedAreas.clear();
    refusedMoves = 0;
}

void WindowManagerAnswers::userTakesWindow()
{
    awaitedPlace.reset();
    askedPlaces.clear();
}

juce::Rectangle<int> WindowManagerAnswers::allowedArea (const DisplayList::Display& display) const
{
    // An empty overlap with the current user area is passed over, leaving the whole user area.
    for (const auto& learned : allowedAreas)
        if (learned.display == display.totalArea)
            if (const auto allowed = display.userArea.getIntersection (learned.allowed); ! allowed.isEmpty())
                return allowed;

    return display.userArea;
}

} // namespace VELMOR
