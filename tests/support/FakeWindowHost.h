#pragma once

#include "app/WindowHost.h"

#include <functional>
#include <optional>
#include <deque>
#include <vector>

namespace VELMOR::test
{

/** A window host that records every call the engine makes, in order, and
    answers its questions from fields the test sets. Moving it reports the
    move back synchronously, as the real window does.
*/
class FakeWindowHost final : public WindowHost
{
public:
    juce::Rectangle<int> windowBounds() const override { return bounds; }
    void setWindowBounds (juce::Rectangle<int> requested) override;
    juce::Image captureWindowSnapshot() override;
    void presentApplication (const Settings& settings) override;
    void presentSettings (const Settings& settings) override;
    void presentPalette (const Settings& settings) override;
    void presentTransition (const juce::Image& image, float imageAlpha, float frameAlpha, const Settings& settings,
                            const juce::String& label) override;
    void presentGhost (const Settings& settings, const juce::String& label) override;
    void setWindowResizable (bool resizable) override;
    bool pointerIsInsideWindow() const override;
    juce::Point<int> pointerScreenPosition() const override { return keptReading.value_or (pointer); }
    juce::Point<int> pointerScreenPositionNow() override;
    bool pointerReportsCoverWindow() const override { return reportsCoverWindow; }
    bool pointerReportedOverWindow() const override { return reportedOver; }
    bool watchPointerMotion() override;
    void windowRevealing (RevealCause cause) override;
    void windowGhosting() override;

    /** The calls recorded since the last clear, e.g. "setWindowBounds 1 2 3 4"
        or "windowRevealing userPointer".
    */
    std::vector<juce::String> calls;

    /** The names of the calls only (without arguments). */
    std::vector<juce::String> callNames() const;

    /** Every rectangle passed to setWindowBounds, in order. */
    std::vector<juce::Rectangle<int>> moves;

    juce::Rectangle<int> bounds;
    juce::Point<int> pointer{ -1000, -1000 };

    /** A reading the window system answers pointerScreenPosition() from
        instead of asking, as the real one does for a while: set, it misses a
        pointer warped since. pointerScreenPositionNow() asks, and drops it.
    */
    std::optional<juce::Point<int>> keptReading;

    /** Whether the host can report the pointer's next motion (a host that
        cannot makes a ghost keep looking at the pointer itself), and whether
        the engine asked it to.
    */
    bool reportsPointerMotion = false;
    bool watchingPointerMotion = false;

    /** Whether the window's pointer reports cover all of it (a compositor
        runs), and whether they have the pointer over it now.
    */
    bool reportsCoverWindow = false;
    bool reportedOver = false;

    /** Where crossings decide (Xwayland), what the pointer's last crossing
        of the window said; the position decides while empty.
    */
    std::optional<bool> insideByCrossing;

    /** The face shown last: "application", "settings", "palette", "transition" or "ghost". */
    juce::String face;
    Settings lastSettings;
    juce::String lastLabel;
    float lastImageAlpha = 0.0f;
    float lastFrameAlpha = 0.0f;
    bool lastImageValid = false;

    /** Where a requested rectangle lands (the real window may anchor it); as requested when empty. */
    std::function<juce::Rectangle<int> (juce::Rectangle<int>)> place;

    /** Called after every move, as the window calls the engine's windowBoundsChanged. */
    std::function<void()> onMoved;

    /** A window manager between the engine and the window: given where the
        window was put, where the window manager lets it be. Its answers come
        later, in order, as configure events do: the window first takes the
        place it was given, and answerWindowManager() moves it to each answer
        that differs from where it is and reports that as a move nobody asked
        for. Empty: no window manager.
    */
    std::function<juce::Rectangle<int> (juce::Rectangle<int>)> windowManager;

    /** A slow window manager: each answerWindowManager() delivers at most
        this many waiting answers, oldest first (0: all of them), and only
        every deliveryInterval-th call delivers anything.
    */
    int answersPerDelivery = 0;
    int deliveryInterval = 1;

    /** Delivers the window manager's waiting answers (see above). */
    void answerWindowManager();

    /** Moves the window as the window manager does on its own (e.g. off a new panel). */
    void moveByWindowManager (juce::Rectangle<int> newBounds);

private:
    std::deque<juce::Rectangle<int>> pendingAnswers;
    int deliveryCalls = 0;
};

} // namespace VELMOR::test
