#include "x11/X11Connection.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace VELMOR::test
{
namespace
{

/** A reader that, like the program's watchers, takes every report and then
    reads something from the server: the report its own request causes comes
    in during that round trip and waits in Xlib's queue, with nothing more on
    the socket.
*/
TEST (X11ConnectionTest, AReportQueuedWhileTheReaderWaitedForAReplyIsRead)
{
    X11Connection reader, writer;
    auto* const display = reader.get();

    if (display == nullptr || writer.get() == nullptr)
        GTEST_SKIP() << "needs an X display";

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput (display, window, PropertyChangeMask);
    const auto first = XInternAtom (display, "VELMOR_TEST_FIRST", False);
    const auto second = XInternAtom (display, "VELMOR_TEST_SECOND", False);
    XSync (display, False);

    int reports = 0;
    reader.watch (
        [&]
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == PropertyNotify && event.xproperty.window == window)
                    ++reports;
            }

            if (reports == 1)
            {
                const unsigned char value = 1;
                XChangeProperty (display, window, second, XA_STRING, 8, PropModeReplace, &value, 1);
                XSync (display, False);
            }
        });

    const unsigned char value = 1;
    XChangeProperty (writer.get(), window, first, XA_STRING, 8, PropModeReplace, &value, 1);
    XFlush (writer.get());

    for (int waited = 0; waited < 5000 && reports < 2; waited += 20)
        runMessageLoopFor (20);

    EXPECT_EQ (reports, 2);
    XDestroyWindow (display, window);
    XSync (display, False);
}

} // namespace
} // namespace VELMOR::test
