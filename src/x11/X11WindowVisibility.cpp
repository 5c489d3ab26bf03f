#include "x11/X11WindowVisibility.h"

#include "x11/X11Connection.h"

#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace VELMOR
{
namespace
{

std::optional<unsigned long> cardinal (::Display* display, ::Window window, Atom property)
{
    const auto items = X11Connection::propertyItems (display, window, property, XA_CARDINAL);
    return items.empty() ? std::nullopt : std::optional<unsigned long> (items.front());
}

/** Every desktop at once (_NET_WM_DESKTOP of a sticky window). */
constexpr unsigned long allDesktops = 0xFFFFFFFFul;

/** WM_STATE's IconicState. */
constexpr unsigned long iconicState = 3;

} // namespace

struct X11WindowVisibility::Connection final
{
    ::Display* get()
    {
        if (display == nullptr && (display = x.get()) != nullptr)
        {
            root = DefaultRootWindow (display);
        }

        return display;
    }

    /** The child of the root that holds the window (its frame, or itself). */
    ::Window topLevelOf (::Window window)
    {
        for (int depth = 0; depth < 64; ++depth)
        {
            ::Window rootReturned = None, parent = None;
            ::Window* children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, window, &rootReturned, &parent, &children, &count) == 0)
                return None;

            if (children != nullptr)
                XFree (children);

            if (parent == root || parent == None)
                return window;

            window = parent;
        }

        return None;
    }

    /** Minimised, as the window manager says: _NET_WM_STATE_HIDDEN. (Some
        window managers also give the windows of other desktops the iconic
        WM_STATE: that is not minimised.)
    */
    bool isMinimised (::Window window)
    {
        const auto states = X11Connection::propertyItems (display, window, atoms.netWmState, XA_ATOM);
        return std::find (states.begin(), states.end(), atoms.netWmStateHidden) != states.end();
    }

    bool isShown (::Window window)
    {
        XWindowAttributes attributes{};

        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;

        if (isMinimised (window))
            return false;

        const auto icccm = X11Connection::propertyItems (display, window, atoms.wmState, atoms.wmState);

        if (! icccm.empty() && icccm.front() == iconicState)
            return false;

        const auto desktop = cardinal (display, window, atoms.netWmDesktop);
        const auto current = cardinal (display, root, atoms.netCurrentDesktop);

        return ! desktop.has_value() || ! current.has_value() || *desktop == allDesktops || *desktop == *current;
    }

    /** Whether, at the pointer, nothing lies above the window's top level. */
    bool onTopUnderPointer (::Window window)
    {
        ::Window rootReturned = None, child = None;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;

        if (XQueryPointer (display, root, &rootReturned, &child, &rootX, &rootY, &windowX, &windowY, &mask) == False)
            return false; // the pointer is on another screen

        const auto own = topLevelOf (window);

        if (child == None || child == own)
            return true;

        // Which of the two lies higher: the root's children come bottom to top.
        ::Window parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, root, &rootReturned, &parent, &children, &count) == 0)
            return false;

        auto* const end = children + count;
        auto* const ownAt = std::find (children, end, own);
        auto* const otherAt = std::find (children, end, child);
        const auto below = ownAt != end && otherAt != end && otherAt < ownAt;
        const auto known = ownAt != end && otherAt != end;

        if (children != nullptr)
            XFree (children);

        // Another copy of the program above it is no user's window: the
        // copies settle among themselves which one the pointer opens.
        return below || (known && sameProgram (window, child));
    }

    /** The class of a window, or of the client window inside a window
        manager's frame.
    */
    juce::String classOf (::Window window, int depth = 0)
    {
        XClassHint hint{};

        if (XGetClassHint (display, window, &hint) != 0)
        {
            const juce::String name (hint.res_class != nullptr ? hint.res_class : "");
            XFree (hint.res_name);
            XFree (hint.res_class);
            return name;
        }

        if (depth >= 2)
            return {};

        ::Window rootReturned = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        juce::String found;

        if (XQueryTree (display, window, &rootReturned, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count && found.isEmpty(); ++i)
                found = classOf (children[i], depth + 1);

            if (children != nullptr)
                XFree (children);
        }

        return found;
    }

    bool sameProgram (::Window own, ::Window other)
    {
        const auto ownClass = classOf (own);
        return ownClass.isNotEmpty() && ownClass == classOf (other);
    }

    /** Forgets the answer at the pointer whenever it may have changed: a
        window moved, restacked, mapped or unmapped, a property changed (its
        state, the current desktop), or the pointer crossed or moved over a
        window.
    */
    explicit Connection (X11Connection& shared)
        : x (shared)
        , atoms (shared.atoms())
        , reports (shared)
    {
        for (const auto type :
             { ConfigureNotify, MapNotify, UnmapNotify, ReparentNotify, DestroyNotify, CirculateNotify, GravityNotify,
               PropertyNotify, EnterNotify, LeaveNotify, MotionNotify })
            reports.listen (type, X11Connection::anyWindow, X11Connection::anyAtom,
                            [this] (XEvent&) { seenAtPointer.reset(); });
    }

    X11Connection& x;
    const X11Atoms& atoms;
    X11Connection::Subscription reports;

    /** The last answer of isSeenUnderPointer and the pointer it was for,
        while nothing the server reported since can have changed it.
    */
    std::optional<std::pair<juce::Point<int>, bool>> seenAtPointer;

    ::Display* display = nullptr;
    ::Window root = None;
};

X11WindowVisibility::X11WindowVisibility (X11Connection& requests)
    : connection (std::make_unique<Connection> (requests))
{
}

X11WindowVisibility::~X11WindowVisibility() = default;

bool X11WindowVisibility::isShown (juce::ComponentPeer& peer)
{
    const auto window = X11Connection::windowOf (peer);
    return window == None || connection->get() == nullptr || connection->isShown (window);
}

bool X11WindowVisibility::isMinimised (juce::ComponentPeer& peer)
{
    const auto window = X11Connection::windowOf (peer);
    return window != None && connection->get() != nullptr && connection->isMinimised (window);
}

std::optional<juce::Rectangle<int>> X11WindowVisibility::physicalBounds (juce::ComponentPeer& peer)
{
    const auto window = X11Connection::windowOf (peer);
    auto* display = connection->get();

    if (window == None || display == nullptr)
        return std::nullopt;

    ::Window root = None, child = None;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;

    if (XGetGeometry (display, window, &root, &x, &y, &width, &height, &border, &depth) == 0 ||
        XTranslateCoordinates (display, window, root, 0, 0, &rootX, &rootY, &child) == 0)
        return std::nullopt;

    return juce::Rectangle<int> (rootX, rootY, static_cast<int> (width), static_cast<int> (height));
}

bool X11WindowVisibility::isSeenUnderPointer (juce::ComponentPeer& peer, juce::Point<int> pointer)
{
    const auto window = X11Connection::windowOf (peer);

    if (window == None || connection->get() == nullptr)
        return true;

    auto& known = connection->seenAtPointer;

    if (known.has_value() && known->first == pointer)
        return known->second;

    const auto seen = connection->isShown (window) && connection->onTopUnderPointer (window);
    known = std::make_pair (pointer, seen);
    return seen;
}

} // namespace VELMOR
