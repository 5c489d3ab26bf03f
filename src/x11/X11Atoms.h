#pragma once

#include <juce_core/juce_core.h>

struct _XDisplay;

namespace VELMOR
{

/** The atoms the program names when it speaks to the X server: the EWMH and
    ICCCM properties and messages it reads and sends, the selections whose
    owners it follows (the compositing manager's, the XSETTINGS manager's, on
    the default screen) and the root properties it reads (the resources, the
    accessibility bus). Interned together, in one round trip, on the
    program's connection; every part that speaks to the server takes its
    atoms from here.

    An atom names a property whether or not any window has it: interning one
    the window manager does not know makes no difference to what is read.
    Without a display every atom is None.
*/
class X11Atoms final
{
public:
    /** Interns every atom over the display; all stay None without one. */
    explicit X11Atoms (_XDisplay* display);

    unsigned long netActiveWindow = 0, netSupported = 0, netClientList = 0, netSupportingWmCheck = 0;
    unsigned long netCurrentDesktop = 0, netShowingDesktop = 0, netWorkArea = 0;
    unsigned long netWmState = 0, netWmStateHidden = 0, netWmDesktop = 0, netWmUserTime = 0;
    unsigned long netWmStrut = 0, netWmStrutPartial = 0, wmState = 0;

    /** The selection a compositing manager owns (_NET_WM_CM_S<screen>). */
    unsigned long compositorSelection = 0;

    /** The selection an XSETTINGS manager owns (_XSETTINGS_S<screen>) and its window's property. */
    unsigned long xsettingsSelection = 0, xsettingsSettings = 0;

    /** The root's resources (what xrdb sets) and the accessibility bus's address. */
    unsigned long resourceManager = 0, atSpiBus = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (X11Atoms)
};

} // namespace VELMOR
