#include "x11/X11WorkArea.h"

#include "x11/X11Connection.h"

#include <juce_events/juce_events.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <set>
#include <utility>

namespace VELMOR
{
namespace
{

/** While it lives, X errors on one connection are dropped (a window listed a
    moment ago may be gone when it is asked about); errors on other
    connections go to the handler that was there before.
*/
class ScopedErrorTrap
{
public:
    explicit ScopedErrorTrap (::Display* displayToTrap)
        : display (displayToTrap)
    {
        XSync (display, False);
        trapped = display;
        previous = XSetErrorHandler (handle);
    }

    ~ScopedErrorTrap()
    {
        XSync (display, False);
        XSetErrorHandler (previous);
        trapped = nullptr;
    }

private:
    static int handle (::Display* d, XErrorEvent* e)
    {
        if (d == trapped || previous == nullptr)
            return 0;

        return previous (d, e);
    }

    ::Display* display;
    static inline ::Display* trapped = nullptr;
    static inline XErrorHandler previous = nullptr;
};

} // namespace

/** The events that tell a window that may hold struts, the window manager's
    check window or (where no work area is published) any child of the root
    came or went.
*/
constexpr int comingsAndGoings[] = { MapNotify, UnmapNotify, DestroyNotify, ReparentNotify };

struct X11WorkArea::Connection final
{
    Connection (X11Connection& shared, X11WorkArea& workAreas)
        : x (shared)
        , atoms (shared.atoms())
        , reports (shared)
    {
        display = x.get();

        if (display == nullptr)
            return;

        root = DefaultRootWindow (display);

        // Reading the properties may bring in further reports (a window
        // manager updates the work area right after a dock changed its
        // struts): they come in the next round.
        reports.onEventsRead = [this, &workAreas] { workAreas.update (read()); };
    }

    /** Starts hearing of what changes the work area. */
    void listen()
    {
        for (const auto property : { atoms.netWmStrut, atoms.netWmStrutPartial })
            reports.listen (PropertyNotify, X11Connection::anyWindow, property);

        for (const auto property :
             { atoms.netWorkArea, atoms.netCurrentDesktop, atoms.netClientList, atoms.netSupportingWmCheck })
            reports.listen (PropertyNotify, root, property);
    }

    /** Hears the windows come and go that count now, and no others. The
        connection is JUCE's, which hears of every top-level window.
    */
    void listenToComingsAndGoings (const std::set<::Window>& windows)
    {
        for (auto window : heardOf)
            if (windows.count (window) == 0)
                for (const auto type : comingsAndGoings)
                    reports.stopListening (type, window);

        for (auto window : windows)
            for (const auto type : comingsAndGoings)
                reports.listen (type, window);

        heardOf = windows;
    }

    /** The 32-bit items of a property of the given type (empty when it is missing or of another type). */
    std::vector<long> items (::Window window, Atom property, Atom type, long maximum) const
    {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, window, property, 0, maximum, False, type, &actualType, &format, &count,
                                &after, &data) != Success ||
            data == nullptr)
            return {};

        std::vector<long> values;

        if (actualType == type && format == 32)
            values.assign (reinterpret_cast<long*> (data), reinterpret_cast<long*> (data) + count);

        XFree (data);
        return values;
    }

    bool isViewable (::Window window) const
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    /** The window manager's check window, or None when no window manager runs. */
    ::Window windowManagerCheck() const
    {
        const auto fromRoot = items (root, atoms.netSupportingWmCheck, XA_WINDOW, 1);

        if (fromRoot.size() != 1)
            return None;

        // A window manager that ended without cleaning up leaves the
        // property pointing at a window that is gone or says otherwise.
        const auto fromCheck = items ((::Window) fromRoot[0], atoms.netSupportingWmCheck, XA_WINDOW, 1);
        return fromCheck.size() == 1 && fromCheck[0] == fromRoot[0] ? (::Window) fromRoot[0] : None;
    }

    std::optional<juce::Rectangle<int>> readWorkArea() const
    {
        const auto desktop = items (root, atoms.netCurrentDesktop, XA_CARDINAL, 1);
        const auto areas = items (root, atoms.netWorkArea, XA_CARDINAL, 4 * 64);
        auto index = desktop.size() == 1 ? (size_t) juce::jmax (0L, desktop[0]) : 0;

        if (areas.size() < 4 * (index + 1))
            index = 0;

        if (areas.size() < 4)
            return std::nullopt;

        const auto* a = areas.data() + 4 * index;
        const juce::Rectangle<int> area ((int) a[0], (int) a[1], (int) a[2], (int) a[3]);
        return area.isEmpty() ? std::nullopt : std::optional (area);
    }

    /** The windows that may reserve strips: the managed clients, and, when
        the window manager lists none that does, the top-level windows and
        their children (where a reparenting window manager puts them).
    */
    std::vector<::Window> candidates (bool lookBeyondClientList) const
    {
        std::vector<::Window> windows;

        for (auto id : items (root, atoms.netClientList, XA_WINDOW, 4096))
            windows.push_back ((::Window) id);

        if (! lookBeyondClientList)
            return windows;

        const auto childrenOf = [this] (::Window parent)
        {
            ::Window rootReturn = None, parentReturn = None;
            ::Window* children = nullptr;
            unsigned int count = 0;
            std::vector<::Window> found;

            if (XQueryTree (display, parent, &rootReturn, &parentReturn, &children, &count) != 0 && children != nullptr)
            {
                found.assign (children, children + count);
                XFree (children);
            }

            return found;
        };

        for (auto top : childrenOf (root))
        {
            windows.push_back (top);

            for (auto child : childrenOf (top))
                windows.push_back (child);
        }

        return windows;
    }

    std::vector<WorkAreaRules::Reservation> reservationsOf (::Window window, juce::Rectangle<int> screen) const
    {
        const auto partial = items (window, atoms.netWmStrutPartial, XA_CARDINAL, 12);

        if (partial.size() == 12)
        {
            long values[12];
            std::copy (partial.begin(), partial.end(), values);
            return WorkAreaRules::reservationsOfPartialStrut (values, screen);
        }

        const auto whole = items (window, atoms.netWmStrut, XA_CARDINAL, 4);

        if (whole.size() == 4)
        {
            long values[4];
            std::copy (whole.begin(), whole.end(), values);
            return WorkAreaRules::reservationsOfStrut (values, screen);
        }

        return {};
    }

    /** Reads what is known now, and listens to the windows it came from. */
    WorkAreaRules::Screen read()
    {
        const ScopedErrorTrap trap (display);

        WorkAreaRules::Screen screen;
        const auto number = DefaultScreen (display);
        screen.bounds = { 0, 0, DisplayWidth (display, number), DisplayHeight (display, number) };

        checkWindow = windowManagerCheck();
        std::set<::Window> followed;
        long rootMask = PropertyChangeMask;

        if (checkWindow != None)
        {
            // Its end is seen even when the window manager dies too suddenly
            // to remove the property.
            x.selectInput (checkWindow, StructureNotifyMask);

            screen.workArea = readWorkArea();
            std::set<::Window> seen;

            for (auto beyondClientList : { false, true })
            {
                if (beyondClientList && (screen.workArea.has_value() || ! screen.reservations.empty()))
                    break;

                for (auto window : candidates (beyondClientList))
                {
                    if (! seen.insert (window).second)
                        continue;

                    x.selectInput (window, PropertyChangeMask);
                    followed.insert (window);

                    if (! isViewable (window))
                        continue;

                    for (const auto& r : reservationsOf (window, screen.bounds))
                        screen.reservations.push_back (r);
                }
            }

            // Without a published work area, a dock may come or go unseen by
            // the root's properties.
            if (! screen.workArea.has_value())
                rootMask |= SubstructureNotifyMask;
        }

        x.selectInput (root, rootMask);

        for (auto window : followedWindows)
            if (followed.count (window) == 0 && window != root)
                x.forgetWindow (window);

        followedWindows = std::move (followed);

        // Only the windows that may hold struts, the window manager's check
        // window, and (where no work area is published) the root's children
        // count.
        auto counted = followedWindows;

        if (checkWindow != None)
            counted.insert (checkWindow);

        if ((rootMask & SubstructureNotifyMask) != 0)
            counted = { X11Connection::anyWindow };

        listenToComingsAndGoings (counted);

        return screen;
    }

    X11Connection& x;
    const X11Atoms& atoms;
    X11Connection::Subscription reports;
    std::set<::Window> followedWindows;

    /** The windows whose coming and going is heard (or anyWindow: all). */
    std::set<::Window> heardOf;

    ::Display* display = nullptr;
    ::Window root = None;
    ::Window checkWindow = None;
};

X11WorkArea::X11WorkArea (X11Connection& shared)
    : connection (std::make_unique<Connection> (shared, *this))
{
    if (connection->display == nullptr)
        return;

    known = connection->read();
    connection->listen();
}
X11WorkArea::~X11WorkArea() = default;

juce::Rectangle<int> X11WorkArea::workAreaWithin (juce::Rectangle<int> monitor) const
{
    return WorkAreaRules::workAreaWithin (monitor, known);
}

void X11WorkArea::update (WorkAreaRules::Screen now)
{
    if (now == known)
        return;

    known = std::move (now);

    if (onChange)
        onChange();
}

} // namespace VELMOR
