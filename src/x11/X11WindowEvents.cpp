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

struct X11WindowEvents::Connection final : public X11Connection::Listener
{
    Connection (X11Connection& shared, X11WindowEvents& e)
        : x (shared)
        , events (e)
    {
    }

    ~Connection() override
    {
        if (followed != None)
            x.removeListener (*this);
    }

    void handleEvent (XEvent& event) override
    {
        switch (event.type)
        {
            case ClientMessage:
                if (event.xclient.message_type == netActiveWindow && event.xclient.window == followed &&
                    event.xclient.format == 32)
                {
                    if (event.xclient.data.l[0] == applicationSource)
                        programAskedAt = juce::Time::getMillisecondCounterHiRes();
                    else
                        activationRequested = true;
                }
                break;

            case PropertyNotify:
                if (event.xproperty.window == root)
                {
                    activeChanged = activeChanged || event.xproperty.atom == netActiveWindow;
                    shownChanged = shownChanged || event.xproperty.atom == netCurrentDesktop;
                    desktopShownChanged = desktopShownChanged || event.xproperty.atom == netShowingDesktop;
                }
                else if (event.xproperty.window == followed)
                {
                    shownChanged = shownChanged || event.xproperty.atom == netWmState ||
                                   event.xproperty.atom == wmState || event.xproperty.atom == netWmDesktop;
                }
                break;

            case MapNotify:
                shownChanged = shownChanged || event.xmap.window == followed;
                break;

            case UnmapNotify:
                shownChanged = shownChanged || event.xunmap.window == followed;
                break;

            case ReparentNotify:
                reparented = reparented || event.xreparent.window == followed;
                break;

            default:
                break;
        }
    }

    void eventsRead() override
    {
        if (activeChanged || shownChanged || reparented || activationRequested || desktopShownChanged)
            events.reportsRead();
    }

    /** The window the root names active, or None. */
    ::Window activeWindow()
    {
        const auto items = X11Connection::propertyItems (display, root, netActiveWindow, XA_WINDOW);
        return items.empty() ? None : static_cast<::Window> (items.front());
    }

    /** True when the window is gone (destroyed, or withdrawn: no WM_STATE)
        or minimised (_NET_WM_STATE_HIDDEN). A window merely on another
        desktop has not gone away.
    */
    bool wentAway (::Window window)
    {
        // A destroyed window has no properties either.
        if (X11Connection::propertyItems (display, window, wmState, wmState).empty())
            return true;

        const auto states = X11Connection::propertyItems (display, window, netWmState, XA_ATOM);
        return std::find (states.begin(), states.end(), netWmStateHidden) != states.end();
    }

    /** Whether the root says the desktop is being shown. */
    bool readDesktopShown()
    {
        const auto items = X11Connection::propertyItems (display, root, netShowingDesktop, XA_CARDINAL);
        return ! items.empty() && items.front() != 0;
    }

    X11Connection& x;
    X11WindowEvents& events;
    ::Display* display = nullptr;

    /** What the reports read since the last time they were acted on said. */
    bool activeChanged = false, shownChanged = false, reparented = false, activationRequested = false,
         desktopShownChanged = false;

    ::Window root = None;
    ::Window followed = None;
    Atom netActiveWindow = None, netWmState = None, netWmStateHidden = None, wmState = None, netWmDesktop = None,
         netCurrentDesktop = None, netShowingDesktop = None;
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
    const auto& atoms = c.x.atoms();
    c.netActiveWindow = atoms.netActiveWindow;
    c.netWmState = atoms.netWmState;
    c.netWmStateHidden = atoms.netWmStateHidden;
    c.wmState = atoms.wmState;
    c.netWmDesktop = atoms.netWmDesktop;
    c.netCurrentDesktop = atoms.netCurrentDesktop;
    c.netShowingDesktop = atoms.netShowingDesktop;

    // Requests to the window manager go to the root with SubstructureNotify
    // among their masks, so a client listening for it sees them too.
    c.x.selectInput (c.root, PropertyChangeMask | SubstructureNotifyMask);
    c.x.selectInput (window, PropertyChangeMask | StructureNotifyMask);

    // Only a change from what holds now is news.
    c.lastActiveWindow = c.activeWindow();
    c.followedWasActive = c.lastActiveWindow == window;
    c.showingDesktop = c.readDesktopShown();

    c.x.addListener (c);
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
