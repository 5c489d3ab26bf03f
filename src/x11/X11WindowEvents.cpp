#include "x11/X11WindowEvents.h"

#include "x11/X11Connection.h"

#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace VELMOR
{
namespace
{

/** _NET_ACTIVE_WINDOW's source indication of a request from an application. */
constexpr long applicationSource = 1;

} // namespace

struct X11WindowEvents::Connection final
{
    Connection (X11Connection& shared, X11WindowEvents& e)
        : x (shared)
        , atoms (shared.atoms())
        , events (e)
    {
    }

    /** Hears what the window manager does with the followed window. */
    void listen()
    {
        auto& heard = reports.emplace (x);
        const auto raise = [] (bool& flag) { return [&flag] (XEvent&) { flag = true; }; };

        heard.listen (ClientMessage, followed, atoms.netActiveWindow,
                      [this] (XEvent& event) { activationAsked (event); });
        heard.listen (PropertyNotify, root, atoms.netActiveWindow, raise (activeChanged));
        heard.listen (PropertyNotify, root, atoms.netCurrentDesktop, raise (shownChanged));
        heard.listen (PropertyNotify, root, atoms.netShowingDesktop, raise (desktopShownChanged));

        for (const auto property : { atoms.netWmState, atoms.wmState, atoms.netWmDesktop })
            heard.listen (PropertyNotify, followed, property, raise (shownChanged));

        heard.listen (MapNotify, followed, X11Connection::anyAtom, raise (shownChanged));
        heard.listen (UnmapNotify, followed, X11Connection::anyAtom, raise (shownChanged));
        heard.listen (ReparentNotify, followed, X11Connection::anyAtom, raise (reparented));
        heard.onEventsRead = [this] { events.reportsRead(); };
    }

    /** A request to activate the followed window: the program's own, or
        the user's through a task bar, a pager or a dock.
    */
    void activationAsked (const XEvent& event)
    {
        if (event.xclient.format != 32)
            return;

        if (event.xclient.data.l[0] == applicationSource)
            programAskedAt = juce::Time::getMillisecondCounterHiRes();
        else
            activationRequested = true;
    }

    /** The window the root names active, or None. */
    ::Window activeWindow()
    {
        const auto items = X11Connection::propertyItems (display, root, atoms.netActiveWindow, XA_WINDOW);
        return items.empty() ? None : static_cast<::Window> (items.front());
    }

    /** True when the window is gone (destroyed, or withdrawn: no WM_STATE)
        or minimised (_NET_WM_STATE_HIDDEN). A window merely on another
        desktop has not gone away.
    */
    bool wentAway (::Window window)
    {
        // A destroyed window has no properties either.
        if (X11Connection::propertyItems (display, window, atoms.wmState, atoms.wmState).empty())
            return true;

        const auto states = X11Connection::propertyItems (display, window, atoms.netWmState, XA_ATOM);
        return std::find (states.begin(), states.end(), atoms.netWmStateHidden) != states.end();
    }

    /** Whether the root says the desktop is being shown. */
    bool readDesktopShown()
    {
        const auto items = X11Connection::propertyItems (display, root, atoms.netShowingDesktop, XA_CARDINAL);
        return ! items.empty() && items.front() != 0;
    }

    X11Connection& x;
    const X11Atoms& atoms;
    X11WindowEvents& events;
    std::optional<X11Connection::Subscription> reports;
    ::Display* display = nullptr;

    /** What the reports read since the last time they were acted on said. */
    bool activeChanged = false, shownChanged = false, reparented = false, activationRequested = false,
         desktopShownChanged = false;

    ::Window root = None;
    ::Window followed = None;
    std::optional<bool> followedWasActive;
    double programAskedAt = -1.0e9;

    /** Whether the desktop is being shown, and when it last stopped being (ms). */
    bool showingDesktop = false;
    double desktopShownEndedAt = -1.0e9;

    /** The last window other than none that the root named active. */
    ::Window lastActiveWindow = None;

    /** The window that was active before the followed window last became active. */
    ::Window activeBefore = None;
};

X11WindowEvents::X11WindowEvents (X11Connection& shared)
    : connection (std::make_unique<Connection> (shared, *this))
{
}

X11WindowEvents::~X11WindowEvents() = default;

void X11WindowEvents::follow (juce::ComponentPeer& peer)
{
    auto& c = *connection;
    const auto window = X11Connection::windowOf (peer);

    if (window == None || window == c.followed || (c.display = c.x.get()) == nullptr)
        return;

    c.root = DefaultRootWindow (c.display);
    c.followed = window;

    // Requests to the window manager go to the root with SubstructureNotify
    // among their masks, so a client listening for it sees them too.
    c.x.selectInput (c.root, PropertyChangeMask | SubstructureNotifyMask);
    c.x.selectInput (window, PropertyChangeMask | StructureNotifyMask);

    // Only a change from what holds now is news.
    c.lastActiveWindow = c.activeWindow();
    c.followedWasActive = c.lastActiveWindow == window;
    c.showingDesktop = c.readDesktopShown();

    c.listen();
}

bool X11WindowEvents::desktopShown() const noexcept
{
    return connection->showingDesktop;
}

unsigned long X11WindowEvents::windowActiveBefore() const noexcept
{
    return connection->activeBefore;
}

void X11WindowEvents::reportsRead()
{
    auto& c = *connection;
    const auto activeChanged = std::exchange (c.activeChanged, false);
    const auto shownChanged = std::exchange (c.shownChanged, false);
    const auto reparented = std::exchange (c.reparented, false);
    const auto activationRequested = std::exchange (c.activationRequested, false);
    const auto desktopShownChanged = std::exchange (c.desktopShownChanged, false);

    if (activationRequested && onActivationRequest)
        onActivationRequest();

    // Read before the active window: the window manager hands the focus
    // back just as the windows it had hidden come back.
    const auto wasShowingDesktop = c.showingDesktop;

    if (desktopShownChanged)
    {
        c.showingDesktop = c.readDesktopShown();

        if (wasShowingDesktop && ! c.showingDesktop)
            c.desktopShownEndedAt = juce::Time::getMillisecondCounterHiRes();
    }

    if (activeChanged)
    {
        const auto active = c.activeWindow();
        const auto isActive = active == c.followed;
        const auto previous = c.lastActiveWindow;

        if (active != None)
            c.lastActiveWindow = active;

        if (c.followedWasActive != isActive)
        {
            c.followedWasActive = isActive;

            if (isActive)
                c.activeBefore = previous == c.followed ? None : previous;

            const auto now = juce::Time::getMillisecondCounterHiRes();
            const auto askedByAProgram = now - c.programAskedAt < programRequestTime;

            // The desktop is shown, or just came back: the window manager
            // moves the focus among the windows it restores, which nobody
            // picked.
            const auto desktopComingBack = c.showingDesktop || now - c.desktopShownEndedAt < programRequestTime;

            const auto cameBack = isActive && previous == c.followed;

            // The window that had the keyboard went away (closed or
            // minimised): the window manager handed the keyboard to the next
            // window in its order, which nobody picked.
            const auto handedOn = isActive && previous != None && previous != c.followed && c.wentAway (previous);

            if (onActiveWindowChanged)
                onActiveWindowChanged (isActive,
                                       desktopComingBack || (isActive && (askedByAProgram || cameBack || handedOn)));
        }
    }

    if (desktopShownChanged && c.showingDesktop != wasShowingDesktop && onDesktopShownChanged)
        onDesktopShownChanged (c.showingDesktop);

    if (shownChanged && onShownChanged)
        onShownChanged();

    if (reparented && onReparented)
        onReparented();
}

} // namespace VELMOR
