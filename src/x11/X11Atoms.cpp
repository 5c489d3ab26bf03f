/*
 * Pairs each atom's name with the member that keeps it, sends the whole list in one XInternAtoms
 * call and copies the answers back by position. The table is the only link between names and
 * members, so a new atom needs a member and a row here.
 */
#include "x11/X11Atoms.h"

#include <X11/Xlib.h>

#include <utility>
#include <vector>

namespace VELMOR
{

X11Atoms::X11Atoms (_XDisplay* display)
{
    if (display == nullptr)
        return;

    // The screen's number becomes text for the two names that end in it: screen 0 gives
    // _NET_WM_CM_S0 and _XSETTINGS_S0.
    const juce::String screen (DefaultScreen (display));
    const std::pair<juce::String, unsigned long X11Atoms::*> named[] = {
        { "_NET_ACTIVE_WINDOW", &X11Atoms::netActiveWindow },
        { "_NET_SUPPORTED", &X11Atoms::netSupported },
        { "_NET_CLIENT_LIST", &X11Atoms::netClientList },
        { "_NET_SUPPORTING_WM_CHECK", &X11Atoms::netSupportingWmCheck },
        { "_NET_CURRENT_DESKTOP", &X11Atoms::netCurrentDesktop },
        { "_NET_SHOWING_DESKTOP", &X11Atoms::netShowingDesktop },
        { "_NET_WORKAREA", &X11Atoms::netWorkArea },
        { "_NET_WM_STATE", &X11Atoms::netWmState },
        { "_NET_WM_STATE_HIDDEN", &X11Atoms::netWmStateHidden },
        { "_NET_WM_DESKTOP", &X11Atoms::netWmDesktop },
        { "_NET_WM_USER_TIME", &X11Atoms::netWmUserTime },
        { "_NET_WM_STRUT", &X11Atoms::netWmStrut },
        { "_NET_WM_STRUT_PARTIAL", &X11Atoms::netWmStrutPartial },
        { "WM_STATE", &X11Atoms::wmState },
        { "_NET_WM_CM_S" + screen, &X11Atoms::compositorSelection },
        { "_XSETTINGS_S" + screen, &X11Atoms::xsettingsSelection },
        { "_XSETTINGS_SETTINGS", &X11Atoms::xsettingsSettings },
        { "RESOURCE_MANAGER", &X11Atoms::resourceManager },
        { "AT_SPI_BUS", &X11Atoms::atSpiBus },
    };

    std::vector<char*> names;

    // These pointers lead into the strings that the table owns, so the table has to outlive the
    // request.
    for (const auto& [name, member] : named)
        names.push_back (const_cast<char*> (name.toRawUTF8()));

    std::vector<Atom> atoms (names.size(), None);

    // False has the server create names it does not know yet, so an atom is valid even before a
    // window manager or settings manager that uses it has started.
    XInternAtoms (display, names.data(), static_cast<int> (names.size()), False, atoms.data());

    for (size_t i = 0; i < names.size(); ++i)
        this->*named[i].second = atoms[i];
}

} // namespace VELMOR
