#pragma once

#include "engine/AskedPlaces.h"
#include "persistence/DisplayList.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace VELMOR
{

/** What the window manager made of the engine's own moves of the window.

    A window manager answers a move with configure events of its own, some of
    them late: while it catches up, the window reports the places it had on
    the way. This keeps what the engine asked for and when, which move it is
    waiting to see answered, how often in a row the window manager put the
    window elsewhere or at another size, and where it was seen to let windows
    be on each display (narrower, at times, than the work area it publishes).
    It moves nothing itself: the engine asks it and acts.
*/
class WindowManagerAnswers final
{
public:
    /** The window's real place is taken once it has reported nothing for
        this long (ms) after the engine's last own move; until then a ghost
        looks for no other place and a report is not taken for a move of the
        user's.
    */
    static constexpr double answerTime = 150.0;

    /** The real place is taken at the latest this long (ms) after the
        engine's last own move, even while the window still reports moves;
        a place the engine asked for earlier on the way (AskedPlaces) only
        once the window has also reported nothing for this long.
    */
    static constexpr double answerLimit = 2000.0;

    /** After this many own moves in a row that the window manager put
        elsewhere, a ghost rests where the window manager keeps it and stops
        looking for another place, until the work area changes, the user
        moves it or it ghosts anew. A size the window lost is asked again as
        many times at most.
    */
    static constexpr int maximumRefusals = 3;

    /** The engine moved the window; the window took this rectangle. */
    void movedTo (juce::Rectangle<int> taken, double now);

    /** The window reported a move or a resize the engine did not make itself. */
    void windowReported (double now) noexcept { lastWindowReport = now; }

    /** From now on the engine waits for the window manager's answer to its
        move to this place (see takeAnswer).
    */
    void await (juce::Rectangle<int> asked) noexcept { awaitedPlace = asked; }

    /** The engine waits for an answer to its last move. */
    bool isAwaiting() const noexcept { return awaitedPlace.has_value(); }

    /** The engine no longer waits for an answer (it moves the window on). */
    void stopAwaiting() noexcept { awaitedPlace.reset(); }

    /** The window manager's answer to the awaited move. */
    struct Answer
    {
        juce::Rectangle<int> asked;
        juce::Rectangle<int> actual;

        /** Where the window is, is a place the engine asked for earlier:
            the window manager was only ever catching up.
        */
        bool onTheWay = false;
    };

    /** The answer to the awaited move, once the window manager has given it:
        a place the engine asked for earlier is one the window manager has
        not caught up from yet (a busy one works through its requests for
        seconds, reporting each), and is only taken at its word once it has
        been silent for the answer limit. Nothing while no move is awaited
        or the answer is not in yet; the wait ends with an answer.
    */
    std::optional<Answer> takeAnswer (juce::Rectangle<int> actual, double now);

    /** Whether a reported rectangle keeps the size the engine last asked for. */
    struct SizeCheck
    {
        /** The window has another size than the one asked for. */
        bool lost = false;

        /** Where the window is to be asked again for the place it should
            have; nothing once it was asked maximumRefusals times in a row.
        */
        std::optional<juce::Rectangle<int>> askAgain;
    };

    /** The window's size is the engine's own: a report of another (the
        window read while it was being made, before the window manager had
        answered) is no place to take.
    */
    SizeCheck checkSize (juce::Rectangle<int> reported, double now);

    /** The window manager gave the window the place asked for. */
    void accepted() noexcept;

    /** The window manager keeps the window elsewhere (off a panel the engine
        did not know of, or by a rule of its own): what it allows narrows the
        area the engine looks for places in on that display from now on.
    */
    void refused (const Answer& answer, const DisplayList::Display* display);

    /** The window was put back at a place the engine asked for before its
        last one (read while the window manager was behind, and sent again):
        whether to ask for the place once more. Each time counts as a refused
        move, so a window manager that keeps the window there has its way
        after maximumRefusals.
    */
    bool asksAgainAfterPutBack() noexcept;

    /** The place the engine asked for last, if any lately (see AskedPlaces). */
    std::optional<juce::Rectangle<int>> latestAsked (double now) const { return askedPlaces.latest (now); }

    /** The window manager refused the engine's moves maximumRefusals times in a row. */
    bool keepsRefusing() const noexcept { return refusedMoves >= maximumRefusals; }

    /** The refusals counted so far no longer hold (a new ghost, the user's move). */
    void forgetRefusals() noexcept { refusedMoves = 0; }

    /** The work area changed: what the window manager allowed may have too. */
    void workAreaChanged();

    /** The user takes the window (a drag): nothing the engine asked for is still to come. */
    void userTakesWindow();

    /** The part of the display's user area where the window manager lets
        windows be, as far as the engine has seen.
    */
    juce::Rectangle<int> allowedArea (const DisplayList::Display& display) const;

    /** The window reports a place the engine asked for earlier (see AskedPlaces). */
    bool isOnTheWay (juce::Rectangle<int> reported, double now) const { return askedPlaces.isOnTheWay (reported, now); }

private:
    struct AllowedArea
    {
        juce::Rectangle<int> display;
        juce::Rectangle<int> allowed;
    };

    AskedPlaces askedPlaces;
    std::optional<juce::Rectangle<int>> awaitedPlace;
    std::vector<AllowedArea> allowedAreas;
    double lastOwnMove = 0.0;
    double lastWindowReport = 0.0;
    int refusedMoves = 0;
    int refusedSizes = 0;
};

} // namespace VELMOR
