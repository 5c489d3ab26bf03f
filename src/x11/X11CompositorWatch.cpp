#include "x11/X11CompositorWatch.h"

#include "x11/X11Connection.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace VELMOR
{

struct X11CompositorWatch::Connection
{
    Connection()
    {
        display = x.get();

        if (display == nullptr)
            return;

        const auto screen = DefaultScreen (display);
        selection = XInternAtom (display, ("_NET_WM_CM_S" + juce::String (screen)).toRawUTF8(), False);

        int errorBase = 0;

        if (XFixesQueryExtension (display, &fixesEventBase, &errorBase))
        {
            XFixesSelectSelectionInput (display, RootWindow (display, screen), selection,
                                        XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                            | XFixesSelectionClientCloseNotifyMask);
            XFlush (display);
            watching = true;
        }
    }

    bool ownerExists() const
    {
        return display != nullptr && XGetSelectionOwner (display, selection) != None;
    }

    /** Reads every report that arrived; true when one was about the selection. */
    bool drainReports()
    {
        bool changed = false;

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            changed = changed || event.type == fixesEventBase + XFixesSelectionNotify;
        }

        return changed;
    }

    X11Connection x;
    ::Display* display = nullptr;
    Atom selection = None;
    int fixesEventBase = 0;
    bool watching = false;
};

X11CompositorWatch::X11CompositorWatch()
    : connection (std::make_unique<Connection>())
{
    running = connection->ownerExists();

    if (connection->watching)
        connection->x.watch ([this] { readReports(); });
}

X11CompositorWatch::~X11CompositorWatch() = default;

bool X11CompositorWatch::compositorRunning() const noexcept
{
    return running;
}

void X11CompositorWatch::readReports()
{
    if (! connection->drainReports())
        return;

    // The owner is asked again rather than taken from the report: a
    // compositor that is replaced sends a loss and a gain at once. A report
    // that arrives during the question waits in Xlib's queue, where the
    // event loop would not see it: it is read here, and the owner asked again.
    bool now = false;

    do
        now = connection->ownerExists();
    while (connection->drainReports());

    if (now == running)
        return;

    running = now;

    if (onChange)
        onChange (running);
}

} // namespace VELMOR
