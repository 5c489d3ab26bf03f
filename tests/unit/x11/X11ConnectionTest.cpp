/*
 * Runs the connection against a real X server and skips where there is none. A second client
 * changes properties or maps windows, the message loop is run for short spells, and the tests then
 * look at what the subscriptions' callbacks recorded. Events arrive only while that loop runs, so
 * each wait is a bounded loop around it. Windows made here are forgotten by the connection before
 * they are destroyed.
 */
#include "x11/X11Connection.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VELMOR
{
namespace
{

// Each test gets a fresh connection. A skip in SetUp also keeps the test body from running, so the
// bodies use display without checking it again.
class X11ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = connection.get();

        if (display == nullptr)
            GTEST_SKIP() << "no X display";
    }

    /** Another client of the server, as a window manager or a panel is. */
    struct OtherClient
    {
        // XOpenDisplay gives null on failure, so a test asserts on display before its first use.
        OtherClient()
            : display (XOpenDisplay (nullptr))
        {
        }
        ~OtherClient()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        // The value is a long because Xlib takes format 32 data as an array of longs, even where a
        // long has 64 bits. XSync returns once the server has handled the change, which fixes the
        // order of successive calls.
        void setCardinal (::Window window, const char* name, long value)
        {
            XChangeProperty (display, window, XInternAtom (display, name, False), XA_CARDINAL, 32, PropModeReplace,
                             reinterpret_cast<unsigned char*> (&value), 1);
            XSync (display, False);
        }

        ::Display* display;
    };

    // Members are built in this order and destroyed in reverse, so JUCE is up before the
    // connection opens and outlives it.
    juce::ScopedJuceInitialiser_GUI juce;
    X11Connection connection;
    ::Display* display = nullptr;
};

TEST_F (X11ConnectionTest, AskingForMoreEventsOfAWindowKeepsWhatWasAskedBefore)
{
    // A window this connection already asks things of, as JUCE's own are.
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    // XSelectInput replaces this client's whole mask for the window. A later call with
    // PropertyChangeMask alone would drop these two, which is what selectInput must avoid.
    XSelectInput (display, window, ExposureMask | KeyPressMask);

    connection.selectInput (window, PropertyChangeMask);
    connection.selectInput (window, StructureNotifyMask);
    // Asking for the same events again must neither clear nor toggle them.
    connection.selectInput (window, PropertyChangeMask);

    XWindowAttributes attributes{};
    ASSERT_NE (XGetWindowAttributes (display, window, &attributes), 0);
    // your_event_mask is the mask of the asking client alone, so what other clients select cannot
    // disturb the comparison.
    EXPECT_EQ (attributes.your_event_mask, ExposureMask | KeyPressMask | PropertyChangeMask | StructureNotifyMask);

    connection.forgetWindow (window);
    XDestroyWindow (display, window);
    XSync (display, False);
}

TEST_F (X11ConnectionTest, SubscriptionsHearWhatTheEventLoopReadsAndAreToldWhenItIsAllRead)
{
    OtherClient other;
    ASSERT_NE (other.display, nullptr);

    const auto root = DefaultRootWindow (display);
    // Declared before the subscription, whose callbacks hold references to both variables.
    std::vector<Atom> heard;
    size_t heardWhenToldRead = 0;

    auto subscription = std::make_unique<X11Connection::Subscription> (connection);
    subscription->listen (PropertyNotify, root, X11Connection::anyAtom,
                          [&heard] (XEvent& event) { heard.push_back (event.xproperty.atom); });
    // Records how many events had been heard at the time of the call. A 2 therefore shows that the
    // callback ran after both changes were delivered, not merely that it ran.
    subscription->onEventsRead = [&] { heardWhenToldRead = heard.size(); };
    connection.selectInput (root, PropertyChangeMask);

    // Nothing polls: the change reaches the subscription as JUCE's event
    // loop reads its connection.
    other.setCardinal (root, "VELMOR_TEST_FIRST", 1);
    other.setCardinal (root, "VELMOR_TEST_SECOND", 2);

    // Gives up after about two seconds (100 * 20 ms); the expectations below then fail instead of
    // the test hanging.
    for (int i = 0; i < 100 && heardWhenToldRead < 2; ++i)
        test::runMessageLoopFor (20);

    // Atoms are the same for every client of a server, so these match the ones the other client
    // interned.
    const auto first = XInternAtom (display, "VELMOR_TEST_FIRST", False);
    const auto second = XInternAtom (display, "VELMOR_TEST_SECOND", False);
    EXPECT_EQ (heard, (std::vector<Atom>{ first, second }));
    EXPECT_EQ (heardWhenToldRead, 2u);

    // A subscription that went hears nothing more.
    subscription.reset();
    other.setCardinal (root, "VELMOR_TEST_FIRST", 3);
    // Silence has no event to wait for, so the loop runs its full time.
    test::runMessageLoopFor (200);
    EXPECT_EQ (heard.size(), 2u);

    // The root window outlives the test, so its properties have to be removed by hand.
    XDeleteProperty (other.display, root, first);
    XDeleteProperty (other.display, root, second);
    XSync (other.display, False);
}

TEST_F (X11ConnectionTest, EachSubscriptionHearsOnlyTheTypesWindowsAndAtomsItListensTo)
{
    OtherClient other;
    ASSERT_NE (other.display, nullptr);

    const auto root = DefaultRootWindow (display);
    const auto a = XCreateSimpleWindow (display, root, 0, 0, 10, 10, 0, 0, 0);
    const auto b = XCreateSimpleWindow (display, root, 0, 0, 10, 10, 0, 0, 0);
    const auto child = XCreateSimpleWindow (display, a, 0, 0, 5, 5, 0, 0, 0);
    // SubstructureNotifyMask on the parent is what brings in the MapNotify of its child; nothing
    // is selected on the child itself.
    connection.selectInput (a, PropertyChangeMask | SubstructureNotifyMask);
    connection.selectInput (b, PropertyChangeMask);
    XSync (display, False);

    const auto first = XInternAtom (display, "VELMOR_TEST_FIRST", False);
    const auto second = XInternAtom (display, "VELMOR_TEST_SECOND", False);

    /** What one subscription heard, as "<type>:<window>:<atom>" in letters. */
    struct Heard
    {
        std::vector<std::string> events;
        int rounds = 0;
    };

    const auto name = [&] (unsigned long w) { return w == a ? "a" : w == b ? "b" : w == child ? "child" : "?"; };
    // Makes a listener that writes into the given Heard. The reference is captured to the object
    // itself, not to the parameter, so the listener stays valid after this returns for as long as
    // that Heard lives.
    const auto record = [&] (Heard& heard)
    {
        return [&heard, name, first] (XEvent& event)
        {
            if (event.type == PropertyNotify)
                heard.events.push_back (std::string ("property:") + name (event.xproperty.window) + ":" +
                                        (event.xproperty.atom == first ? "first" : "second"));
            else if (event.type == MapNotify)
                heard.events.push_back (std::string ("map:") + name (event.xmap.window));
        };
    };

    // These come before the subscriptions and so outlive the callbacks that point at them.
    Heard firstOfA, allOfA, firstAnywhere, maps, nothing;
    X11Connection::Subscription s1 (connection), s2 (connection), s3 (connection), s4 (connection), s5 (connection);
    const std::pair<X11Connection::Subscription*, Heard*> subscriptions[] = {
        { &s1, &firstOfA }, { &s2, &allOfA }, { &s3, &firstAnywhere }, { &s4, &maps }, { &s5, &nothing }
    };

    s1.listen (PropertyNotify, a, first, record (firstOfA));
    s2.listen (PropertyNotify, a, X11Connection::anyAtom, record (allOfA));
    s3.listen (PropertyNotify, X11Connection::anyWindow, first, record (firstAnywhere));

    // A map is about the window mapped, not its parent that asked for it.
    s4.listen (MapNotify, child, X11Connection::anyAtom, record (maps));
    // The MapNotify is delivered through a but names child as the window mapped, so listening for
    // a must stay silent.
    s5.listen (MapNotify, a, X11Connection::anyAtom, record (nothing));
    s5.listen (PropertyNotify, b, second, record (nothing));
    // Takes no atom: the type and window are enough to end the listening for second on b. The
    // change to second on b further down would otherwise be heard.
    s5.stopListening (PropertyNotify, b);

    // A structured binding cannot be captured directly in C++17, hence the copy of the pointer as
    // h.
    for (const auto& [subscription, heard] : subscriptions)
        subscription->onEventsRead = [h = heard] { ++h->rounds; };

    other.setCardinal (a, "VELMOR_TEST_FIRST", 1);
    other.setCardinal (a, "VELMOR_TEST_SECOND", 2);
    other.setCardinal (b, "VELMOR_TEST_FIRST", 3);
    other.setCardinal (b, "VELMOR_TEST_SECOND", 4);
    XMapWindow (other.display, child);
    XSync (other.display, False);

    // The map was requested last on the other connection, so once it is heard the four property
    // changes have come in before it.
    for (int waited = 0; waited < 5000 && maps.events.empty(); waited += 20)
        test::runMessageLoopFor (20);

    // Leaves time for the calls of onEventsRead and for any event that should not have been heard.
    test::runMessageLoopFor (100);

    using Events = std::vector<std::string>;
    EXPECT_EQ (firstOfA.events, (Events{ "property:a:first" }));
    EXPECT_EQ (allOfA.events, (Events{ "property:a:first", "property:a:second" }));
    EXPECT_EQ (firstAnywhere.events, (Events{ "property:a:first", "property:b:first" }));
    EXPECT_EQ (maps.events, (Events{ "map:child" }));
    EXPECT_TRUE (nothing.events.empty());
    // A subscription that heard nothing is not told that events were read either.
    EXPECT_EQ (nothing.rounds, 0);

    // At least one, not exactly one: the events may be read in several batches.
    for (const auto* heard : { &firstOfA, &allOfA, &firstAnywhere, &maps })
        EXPECT_GE (heard->rounds, 1);

    connection.forgetWindow (a);
    connection.forgetWindow (b);
    XDestroyWindow (display, a);
    XDestroyWindow (display, b);
    XSync (display, False);
}

/** A subscription that, like the program's watchers, asks the server
    something once it has heard a report: the report its own request causes
    comes in during that round trip and waits in Xlib's queue, with nothing
    more on the socket.
*/
TEST_F (X11ConnectionTest, AReportQueuedWhileASubscriberWaitedForAReplyIsRead)
{
    OtherClient other;
    ASSERT_NE (other.display, nullptr);

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    connection.selectInput (window, PropertyChangeMask);
    XSync (display, False);

    // Interned ahead, so the callback below needs no extra round trip for the atom.
    const auto second = XInternAtom (display, "VELMOR_TEST_SECOND", False);
    int reports = 0;
    bool asked = false;

    X11Connection::Subscription subscription (connection);
    subscription.listen (PropertyNotify, window, X11Connection::anyAtom, [&reports] (XEvent&) { ++reports; });
    subscription.onEventsRead = [&]
    {
        // Acts once, after the first report. The flag is set before the request, so another call
        // while reports is still 1 does not send it again.
        if (reports != 1 || asked)
            return;

        asked = true;
        const unsigned char value = 1;
        // The change is made on the watching connection itself. Its PropertyNotify comes ahead of
        // the reply XSync waits for, so Xlib has already taken it off the socket when XSync
        // returns.
        XChangeProperty (display, window, second, XA_STRING, 8, PropModeReplace, &value, 1);
        XSync (display, False);
    };

    other.setCardinal (window, "VELMOR_TEST_FIRST", 1);

    for (int waited = 0; waited < 5000 && reports < 2; waited += 20)
        test::runMessageLoopFor (20);

    // One report for the other client's change and one for the callback's own; without the second
    // the loop above runs out its five seconds.
    EXPECT_EQ (reports, 2);
    connection.forgetWindow (window);
    XDestroyWindow (display, window);
    XSync (display, False);
}

} // namespace
} // namespace VELMOR
