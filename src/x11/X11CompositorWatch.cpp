#include "x11/X11CompositorWatch.h"

#include "x11/X11Connection.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <utility>

namespace VELMOR
{

struct X11CompositorWatch::Connection final : public X11Connection::Listener
{
    Connection (X11Connection& shared, X11CompositorWatch& w)
        : x (shared)
        , watch (w)
    {
        auto* display = x.get();

        if (display == nullptr)
            return;

        const auto screen = DefaultScreen (display);
        selection = x.atoms().compositorSelection;

        int errorBase = 0;

        if (XFixesQueryExtension (display, &fixesEventBase, &errorBase))
        {
            XFixesSelectSelectionInput (display, RootWindow (display, screen), selection,
                                        XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                            XFixesSelectionClientCloseNotifyMask);
            XFlush (display);
            x.addListener (*this);
            watching = true;
        }
    }

    ~Connection() override
    {
        if (watching)
            x.removeListener (*this);
    }

    bool ownerExists()
    {
        auto* display = x.get();
        return display != nullptr && XGetSelectionOwner (display, selection) != None;
    }

    void handleEvent (XEvent& event) override
    {
        changed = changed || event.type == fixesEventBase + XFixesSelectionNotify;
    }

    void eventsRead() override
    {
        if (std::exchange (changed, false))
            watch.ownerMayHaveChanged();
    }

    X11Connection& x;
    X11CompositorWatch& watch;
    Atom selection = None;
    int fixesEventBase = 0;
    bool watching = false;
    bool changed = false;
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
