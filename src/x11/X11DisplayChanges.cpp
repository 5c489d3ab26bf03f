#include "x11/X11DisplayChanges.h"

#include "x11/X11Connection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <utility>

namespace VELMOR
{

struct X11DisplayChanges::Connection final : public X11Connection::Listener
{
    Connection (X11Connection& shared, X11DisplayChanges& c)
        : x (shared)
        , changes (c)
    {
        auto* display = x.get();

        if (display == nullptr)
            return;

        int errorBase = 0;

        if (! XRRQueryExtension (display, &randrEventBase, &errorBase))
            return;

        XRRSelectInput (display, DefaultRootWindow (display),
                        RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        XFlush (display);
        x.addListener (*this);
        watching = true;
    }

    ~Connection() override
    {
        if (watching)
            x.removeListener (*this);
    }

    void handleEvent (XEvent& event) override
    {
        if (event.type == randrEventBase + RRScreenChangeNotify || event.type == randrEventBase + RRNotify)
        {
            XRRUpdateConfiguration (&event);
            changed = true;
        }
    }

    void eventsRead() override
    {
        if (std::exchange (changed, false))
            changes.monitorsChanged();
    }

    X11Connection& x;
    X11DisplayChanges& changes;
    int randrEventBase = 0;
    bool watching = false;
    bool changed = false;
};

X11DisplayChanges::X11DisplayChanges (X11Connection& shared)
    : connection (std::make_unique<Connection> (shared, *this))
{
}

X11DisplayChanges::~X11DisplayChanges() = default;

void X11DisplayChanges::monitorsChanged()
{
    // JUCE reads its displays once and on scale changes only; a list that
    // still holds an unplugged monitor would place windows where no pointer
    // reaches.
    const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).refresh();

    if (onChange)
        onChange();
}

} // namespace VELMOR
