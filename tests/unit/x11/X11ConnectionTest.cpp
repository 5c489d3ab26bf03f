#include "x11/X11Connection.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace VELMOR
{
namespace
{

/** Which properties of a window the listener heard change, and after how
    many of them it was told that the events were read.
*/
struct PropertyRecorder final : public X11Connection::Listener
{
    explicit PropertyRecorder (unsigned long w)
        : window (w)
    {
    }

    void handleEvent (XEvent& event) override
    {
        if (event.type == PropertyNotify && event.xproperty.window == window)
            heard.push_back (event.xproperty.atom);
    }

    void eventsRead() override { heardWhenToldRead = heard.size(); }

    unsigned long window;
    std::vector<Atom> heard;
    size_t heardWhenToldRead = 0;
};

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
        OtherClient()
            : display (XOpenDisplay (nullptr))
        {
        }
        ~OtherClient()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        void setCardinal (::Window window, const char* name, long value)
        {
            XChangeProperty (display, window, XInternAtom (display, name, False), XA_CARDINAL, 32, PropModeReplace,
                             reinterpret_cast<unsigned char*> (&value), 1);
            XSync (display, False);
        }

        ::Display* display;
    };

    juce::ScopedJuceInitialiser_GUI juce;
    X11Connection connection;
    ::Display* display = nullptr;
};

TEST_F (X11ConnectionTest, AskingForMoreEventsOfAWindowKeepsWhatWasAskedBefore)
{
    // A window this connection already asks things of, as JUCE's own are.
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput (display, window, ExposureMask | KeyPressMask);

    connection.selectInput (window, PropertyChangeMask);
    connection.selectInput (window, StructureNotifyMask);
    connection.selectInput (window, PropertyChangeMask);

    XWindowAttributes attributes{};
    ASSERT_NE (XGetWindowAttributes (display, window, &attributes), 0);
    EXPECT_EQ (attributes.your_event_mask, ExposureMask | KeyPressMask | PropertyChangeMask | StructureNotifyMask);

    connection.forgetWindow (window);
    XDestroyWindow (display, window);
    XSync (display, False);
}

TEST_F (X11ConnectionTest, ListenersHearWhatTheEventLoopReadsAndAreToldWhenItIsAllRead)
{
    OtherClient other;
    ASSERT_NE (other.display, nullptr);

    const auto root = DefaultRootWindow (display);
    PropertyRecorder recorder (root);
    connection.addListener (recorder);
    connection.selectInput (root, PropertyChangeMask);

    // Nothing polls: the change reaches the listener as JUCE's event loop
    // reads its connection.
    other.setCardinal (root, "VELMOR_TEST_FIRST", 1);
    other.setCardinal (root, "VELMOR_TEST_SECOND", 2);

    for (int i = 0; i < 100 && recorder.heardWhenToldRead < 2; ++i)
        test::runMessageLoopFor (20);

    const auto first = XInternAtom (display, "VELMOR_TEST_FIRST", False);
    const auto second = XInternAtom (display, "VELMOR_TEST_SECOND", False);
    EXPECT_EQ (recorder.heard, (std::vector<Atom>{ first, second }));
    EXPECT_EQ (recorder.heardWhenToldRead, 2u);

    // A listener that went hears nothing more.
    connection.removeListener (recorder);
    other.setCardinal (root, "VELMOR_TEST_FIRST", 3);
    test::runMessageLoopFor (200);
    EXPECT_EQ (recorder.heard.size(), 2u);

    XDeleteProperty (other.display, root, first);
    XDeleteProperty (other.display, root, second);
    XSync (other.display, False);
}

/** A listener that, like the program's watchers, asks the server something
    once it has heard a report: the report its own request causes comes in
    during that round trip and waits in Xlib's queue, with nothing more on
    the socket.
*/
struct AskingRecorder final : public X11Connection::Listener
{
    AskingRecorder (::Display* d, unsigned long w, Atom p)
        : display (d)
        , window (w)
        , second (p)
    {
    }

    void handleEvent (XEvent& event) override
    {
        if (event.type == PropertyNotify && event.xproperty.window == window)
            ++reports;
    }

    void eventsRead() override
    {
        if (reports != 1 || asked)
            return;

        asked = true;
        const unsigned char value = 1;
        XChangeProperty (display, window, second, XA_STRING, 8, PropModeReplace, &value, 1);
        XSync (display, False);
    }

    ::Display* display;
    unsigned long window;
    Atom second;
    int reports = 0;
    bool asked = false;
};

TEST_F (X11ConnectionTest, AReportQueuedWhileAListenerWaitedForAReplyIsRead)
{
    OtherClient other;
    ASSERT_NE (other.display, nullptr);

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    connection.selectInput (window, PropertyChangeMask);
    XSync (display, False);

    AskingRecorder recorder (display, window, XInternAtom (display, "VELMOR_TEST_SECOND", False));
    connection.addListener (recorder);
    other.setCardinal (window, "VELMOR_TEST_FIRST", 1);

    for (int waited = 0; waited < 5000 && recorder.reports < 2; waited += 20)
        test::runMessageLoopFor (20);

    EXPECT_EQ (recorder.reports, 2);
    connection.removeListener (recorder);
    connection.forgetWindow (window);
    XDestroyWindow (display, window);
    XSync (display, False);
}

} // namespace
} // namespace VELMOR
