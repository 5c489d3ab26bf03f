/*
 * Stands in for the real window by logging requests as text and keeping the last values shown, so
 * a test can compare both the order of calls and the resulting state. A requested move takes
 * effect and calls onMoved before returning, while a window manager's reply to it waits in a queue
 * until the test asks for delivery. Pointer questions are answered from fields the test sets.
 */
#include "FakeWindowHost.h"

namespace VELMOR::test
{

void FakeWindowHost::setWindowBounds (juce::Rectangle<int> requested)
{
    calls.push_back ("setWindowBounds " + requested.toString());
    moves.push_back (requested);
    // The log and moves keep the rectangle as requested; bounds holds where place put it, and that
    // is what the window manager is given.
    bounds = place ? place (requested) : requested;

    if (windowManager)
        pendingAnswers.push_back (windowManager (bounds));

    if (onMoved)
        onMoved();
}

void FakeWindowHost::answerWindowManager()
{
    // Calls are counted even when nothing is waiting. With an interval of 3, calls 1 and 2 return
    // here and call 3 delivers; jmax keeps an interval of 0 from dividing by zero.
    if (++deliveryCalls % juce::jmax (1, deliveryInterval) != 0)
        return;

    for (int delivered = 0; ! pendingAnswers.empty() && (answersPerDelivery <= 0 || delivered < answersPerDelivery);
         ++delivered)
    {
        // Copied and removed before the move, because onMoved may call setWindowBounds and queue
        // another answer. An answer equal to bounds moves nothing but still counts towards the
        // limit.
        const auto answer = pendingAnswers.front();
        pendingAnswers.pop_front();

        if (answer != bounds)
            moveByWindowManager (answer);
    }
}

void FakeWindowHost::moveByWindowManager (juce::Rectangle<int> newBounds)
{
    calls.push_back ("moved by the window manager " + newBounds.toString());
    bounds = newBounds;

    if (onMoved)
        onMoved();
}

juce::Image FakeWindowHost::captureWindowSnapshot()
{
    calls.push_back ("captureWindowSnapshot");
    // At least 1 by 1 pixel, so empty bounds still give a valid image.
    return juce::Image (juce::Image::ARGB, juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()), true);
}

void FakeWindowHost::presentApplication (const Settings& settings)
{
    calls.push_back ("presentApplication");
    face = "application";
    lastSettings = settings;
}

void FakeWindowHost::presentSettings (const Settings& settings)
{
    calls.push_back ("presentSettings");
    face = "settings";
    lastSettings = settings;
}

void FakeWindowHost::presentPalette (const Settings& settings)
{
    calls.push_back ("presentPalette");
    face = "palette";
    lastSettings = settings;
}

void FakeWindowHost::presentTransition (const juce::Image& image, float imageAlpha, float frameAlpha,
                                        const Settings& settings, const juce::String& label)
{
    calls.push_back ("presentTransition");
    face = "transition";
    lastImageValid = image.isValid();
    lastImageAlpha = imageAlpha;
    lastFrameAlpha = frameAlpha;
    lastSettings = settings;
    lastLabel = label;
}

void FakeWindowHost::presentGhost (const Settings& settings, const juce::String& label)
{
    calls.push_back ("presentGhost");
    face = "ghost";
    lastSettings = settings;
    lastLabel = label;
}

void FakeWindowHost::setWindowResizable (bool resizable)
{
    calls.push_back (juce::String ("setWindowResizable ") + (resizable ? "true" : "false"));

    // The real window re-lays itself out when its resize rules change and
    // reports that as a resize.
    if (onMoved)
        onMoved();
}

bool FakeWindowHost::pointerIsInsideWindow() const
{
    if (insideByCrossing.has_value())
        return *insideByCrossing;

    return bounds.contains (pointer);
}

juce::Point<int> FakeWindowHost::pointerScreenPositionNow()
{
    keptReading.reset();
    return pointer;
}

bool FakeWindowHost::watchPointerMotion()
{
    watchingPointerMotion = reportsPointerMotion;
    return reportsPointerMotion;
}

void FakeWindowHost::windowRevealing (RevealCause cause)
{
    // Indexed by the cause's numeric value, so the names must keep the enum's order.
    const char* const names[] = { "userPointer", "activation", "other" };
    calls.push_back (juce::String ("windowRevealing ") + names[static_cast<int> (cause)]);
}

void FakeWindowHost::windowGhosting()
{
    calls.push_back ("windowGhosting");
}

std::vector<juce::String> FakeWindowHost::callNames() const
{
    std::vector<juce::String> names;

    // A call without a space is kept whole; a window manager's move is shortened to "moved".
    for (const auto& call : calls)
        names.push_back (call.upToFirstOccurrenceOf (" ", false, false));

    return names;
}

} // namespace VELMOR::test
