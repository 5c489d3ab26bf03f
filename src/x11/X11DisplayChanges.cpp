#include "x11/X11DisplayChanges.h"

#include "x11/X11Connection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace VELMOR
{

struct X11DisplayChanges::Connection
{
    Connection()
    {
        display = x.get();

        if (display == nullptr)
            return;

        int errorBase = 0;

        if (! XRRQueryExtension (display, &randrEventBase, &errorBase))
            return;

        XRRSelectInput (display, DefaultRootWindow (display),
                        RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        XFlush (display);
        watching = true;
    }

    /** Reads every report that arrived; true when one was about the monitors. */
    bool drainReports()
    {
        bool changed = false;

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == randrEventBase + RRScreenChangeNotify || event.type == randrEventBase + RRNotify)
            {
                XRRUpdateConfiguration (&event);
                changed = true;
            }
        }

        return changed;
    }

    X11Connection x;
    ::Display* display = nullptr;
    int randrEventBase = 0;
    bool watching = false;
};

X11DisplayChanges::X11DisplayChanges()
    : connection (std::make_unique<Connection>())
{
    if (connection->watching)
        connection->x.watch ([this] { readReports(); });
}

X11DisplayChanges::~X11DisplayChanges() = default;

void X11DisplayChanges::readReports()
{
    if (! connection->drainReports())
        return;

    // JUCE reads its displays once and on scale changes only; a list that
    // still holds an unplugged monitor would place windows where no pointer
    // reaches.
    const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).refresh();

    if (onChange)
        onChange();
}

} // namespace VELMOR
