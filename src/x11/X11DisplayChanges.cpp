#include "x11/X11DisplayChanges.h"

#include "x11/X11Connection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace VELMOR
{

struct X11DisplayChanges::Connection final
{
    Connection (X11Connection& shared, X11DisplayChanges& changes)
        : reports (shared)
    {
        auto* display = shared.get();
        int randrEventBase = 0, errorBase = 0;

        if (display == nullptr || ! XRRQueryExtension (display, &randrEventBase, &errorBase))
            return;

        XRRSelectInput (display, DefaultRootWindow (display),
                        RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        XFlush (display);

        // Xlib keeps its own idea of the screen's size, brought up to date by each report.
        for (const auto type : { RRScreenChangeNotify, RRNotify })
            reports.listen (randrEventBase + type, X11Connection::anyWindow, X11Connection::anyAtom,
                            [] (XEvent& event) { XRRUpdateConfiguration (&event); });

        reports.onEventsRead = [&changes] { changes.monitorsChanged(); };
    }

    X11Connection::Subscription reports;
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
