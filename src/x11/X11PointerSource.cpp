#include "x11/X11PointerSource.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

#include <utility>

namespace VELMOR
{
namespace
{

/** Whether the server is Xwayland: by its own extension (Xwayland 23.1 on)
    or by the names it gives its outputs.
*/
bool serverIsXwayland (::Display* display)
{
    int opcode = 0, event = 0, error = 0;

    if (XQueryExtension (display, "XWAYLAND", &opcode, &event, &error))
        return true;

    if (! XRRQueryExtension (display, &event, &error))
        return false;

    auto* resources = XRRGetScreenResourcesCurrent (display, DefaultRootWindow (display));

    if (resources == nullptr)
        return false;

    auto named = false;

    for (int i = 0; i < resources->noutput && ! named; ++i)
    {
        if (auto* output = XRRGetOutputInfo (display, resources, resources->outputs[i]))
        {
            named = juce::String (output->name, static_cast<size_t> (output->nameLen)).startsWith ("XWAYLAND");
            XRRFreeOutputInfo (output);
        }
    }

    XRRFreeScreenResources (resources);
    return named;
}

} // namespace

struct X11PointerSource::Connection
{
    /** Asks for the raw pointer, key and button events of every device. */
    bool watchInput()
    {
        int event = 0, error = 0;
        int major = 2, minor = 0;

        if (! XQueryExtension (display, "XInputExtension", &inputOpcode, &event, &error)
            || XIQueryVersion (display, &major, &minor) != Success)
            return false;

        unsigned char bits[XIMaskLen (XI_LASTEVENT)] = {};
        XISetMask (bits, XI_RawMotion);
        XISetMask (bits, XI_RawKeyPress);
        XISetMask (bits, XI_RawKeyRelease);
        XISetMask (bits, XI_RawButtonPress);
        XISetMask (bits, XI_RawButtonRelease);

        XIEventMask mask{ XIAllMasterDevices, (int) sizeof (bits), bits };

        if (XISelectEvents (display, DefaultRootWindow (display), &mask, 1) != Success)
            return false;

        XFlush (display);
        return true;
    }

    /** Reads, without waiting, the input events that arrived since the last
        call; sets inputSinceReading when there was any.
    */
    void readInput()
    {
        while (XEventsQueued (display, QueuedAfterReading) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            inputSinceReading = true;

            // A crossing caused by a grab says nothing about where the pointer is.
            if ((event.type == EnterNotify || event.type == LeaveNotify) && event.xcrossing.window == followed
                && event.xcrossing.mode != NotifyGrab)
            {
                insideFollowed = event.type == EnterNotify;
                positionDistrusted = false;
                reportCrossing();
            }

            if (event.xcookie.type == GenericEvent && event.xcookie.extension == inputOpcode
                && XGetEventData (display, &event.xcookie))
            {
                lastInputTime = static_cast<juce::uint32> (static_cast<const XIRawEvent*> (event.xcookie.data)->time);

                if (event.xcookie.evtype == XI_RawMotion)
                    motionSeen = true;

                // The server saw the pointer move: its position is a real one again.
                if (positionDistrusted && event.xcookie.evtype == XI_RawMotion)
                {
                    positionDistrusted = false;
                    insideFollowed.reset();
                }

                XFreeEventData (display, &event.xcookie);
            }
        }
    }

    /** Tells of the pointer's last crossing of the followed window, on the
        message thread after whatever read it has finished (crossings that
        come together are told once, as the last of them says).
    */
    void reportCrossing()
    {
        if (crossingReported || ! onCrossing)
            return;

        crossingReported = true;
        juce::MessageManager::callAsync ([weak = std::weak_ptr<Connection> (self)]
        {
            if (auto c = weak.lock())
            {
                c->crossingReported = false;

                if (c->onCrossing && c->insideFollowed.has_value())
                    c->onCrossing (*c->insideFollowed);
            }
        });
    }

    ::Display* display = nullptr;
    std::weak_ptr<Connection> self;
    std::function<void (bool entered)> onCrossing;
    bool crossingReported = false;
    int inputOpcode = -1;
    juce::uint32 lastInputTime = 0;
    bool inputSinceReading = false;
    bool watchesInput = false;
    bool crossingsDecide = false;
    bool positionDistrusted = false;
    bool motionSeen = false;
    bool fdWatched = false;
    std::function<void()> onMotion;
    ::Window followed = None;
    std::optional<bool> insideFollowed;
    std::optional<Reading> reading;
    double readingTime = 0.0;
};

X11PointerSource::X11PointerSource()
    : connection (std::make_shared<Connection>())
{
    connection->self = connection;

    connection->display = XOpenDisplay (nullptr);

    if (connection->display != nullptr)
    {
        connection->watchesInput = connection->watchInput();
        connection->crossingsDecide = serverIsXwayland (connection->display);
    }
}

X11PointerSource::~X11PointerSource()
{
    if (connection->fdWatched)
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (connection->display));

    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool X11PointerSource::reportNextMotion (std::function<void()> onMotion)
{
    auto& c = *connection;

    if (c.display == nullptr || ! c.watchesInput)
        return false;

    // Motion already seen is not the next one.
    c.readInput();
    c.motionSeen = false;
    c.onMotion = std::move (onMotion);

    if (! c.fdWatched)
    {
        c.fdWatched = true;
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (c.display), [this] (int) { handleReadable(); });
    }

    return true;
}

void X11PointerSource::onCrossingFollowedWindow (std::function<void (bool entered)> onCrossing)
{
    connection->onCrossing = std::move (onCrossing);
}

void X11PointerSource::forgetReading()
{
    connection->reading.reset();
}

void X11PointerSource::handleReadable()
{
    auto& c = *connection;
    c.readInput();

    if (! c.motionSeen || ! c.onMotion)
        return;

    // Until asked again, the events wait in the socket: nothing wakes
    // (unless crossings are followed, which keeps the socket watched).
    if (! c.crossingsDecide || c.followed == None)
    {
        c.fdWatched = false;
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (c.display));
    }

    std::exchange (c.onMotion, {})();
}

void X11PointerSource::followCrossings (juce::ComponentPeer& peer)
{
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));

    if (connection->display == nullptr || ! connection->crossingsDecide || window == connection->followed)
        return;

    XSelectInput (connection->display, window, EnterWindowMask | LeaveWindowMask);
    XFlush (connection->display);
    connection->followed = window;
    connection->insideFollowed.reset();

    // A leave is told as it comes.
    if (! connection->fdWatched)
    {
        connection->fdWatched = true;
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (connection->display),
                                                  [this] (int) { handleReadable(); });
    }
}

std::optional<X11PointerSource::Reading> X11PointerSource::query (bool windowHasPointer) const
{
    auto* display = connection->display;

    if (display == nullptr)
        return std::nullopt;

    const auto now = juce::Time::getMillisecondCounterHiRes();

    connection->readInput();

    if (connection->watchesInput && ! connection->inputSinceReading && connection->reading.has_value()
        && (windowHasPointer || now - connection->readingTime < maximumReadingAge))
        return connection->reading;

    connection->inputSinceReading = false;

    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;

    if (XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask) == False)
        return std::nullopt;

    const auto logical = juce::Desktop::getInstance().getDisplays().physicalToLogical (
        juce::Point<float> (static_cast<float> (rootX), static_cast<float> (rootY)));

    connection->reading = Reading{ { juce::roundToInt (logical.x), juce::roundToInt (logical.y) },
                                   (mask & ShiftMask) != 0,
                                   connection->insideFollowed };
    connection->readingTime = now;

    // Events that came in with the reply are read too (the watched socket no
    // longer shows them); a motion among them is in this reading already.
    connection->readInput();
    connection->motionSeen = false;
    return connection->reading;
}

void X11PointerSource::distrustPosition()
{
    if (connection->display == nullptr || ! connection->crossingsDecide || connection->followed == None)
        return;

    connection->readInput();
    connection->positionDistrusted = true;
    connection->insideFollowed = false;

    if (connection->reading.has_value())
        connection->reading->insideWindow = false;
}

juce::uint32 X11PointerSource::lastInputTime() const
{
    if (connection->display != nullptr)
        connection->readInput();

    return connection->lastInputTime;
}

} // namespace VELMOR
