#include "x11/X11CompositorWatch.h"

#include "x11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace VELMOR
{

struct X11CompositorWatch::Connection final
{
    Connection (X11Connection& shared, X11CompositorWatch& watch)
        : x (shared)
        , reports (shared)
    {
        auto* display = x.get();

        if (display == nullptr)
            return;

        selection = x.atoms().compositorSelection;
        int fixesEventBase = 0, errorBase = 0;

        if (XFixesQueryExtension (display, &fixesEventBase, &errorBase))
        {
            XFixesSelectSelectionInput (display, DefaultRootWindow (display), selection,
                                        XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                            XFixesSelectionClientCloseNotifyMask);
            XFlush (display);
            reports.listen (fixesEventBase + XFixesSelectionNotify, X11Connection::anyWindow);
            reports.onEventsRead = [&watch] { watch.ownerMayHaveChanged(); };
        }
    }

    bool ownerExists()
    {
        auto* display = x.get();
        return display != nullptr && XGetSelectionOwner (display, selection) != None;
    }

    X11Connection& x;
    X11Connection::Subscription reports;
    Atom selection = None;
};

X11CompositorWatch::X11CompositorWatch (X11Connection& shared)
    : connection (std::make_unique<Connection> (shared, *this))
{
    running = connection->ownerExists();
}

X11CompositorWatch::~X11CompositorWatch() = default;

bool X11CompositorWatch::compositorRunning() const noexcept
{
    return running;
}

void X11CompositorWatch::ownerMayHaveChanged()
{
    // The owner is asked again rather than taken from the report: a
    // compositor that is replaced sends a loss and a gain at once, and a
    // report that arrives during the question is read once it is answered.
    const auto now = connection->ownerExists();

    if (now == running)
        return;

    running = now;

    if (onChange)
        onChange (running);
}

} // namespace VELMOR
