#include "x11/X11Connection.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

struct X11Connection::Observer final : public juce::XWindowSystem::EventObserver
{
    explicit Observer (X11Connection& c)
        : connection (c)
    {
    }

    void xEventRead (XEvent& event) override
    {
        connection.listeners.call ([&event] (Listener& l) { l.handleEvent (event); });
    }

    void xEventsRead() override
    {
        connection.listeners.call ([] (Listener& l) { l.eventsRead(); });
    }

    X11Connection& connection;
};

X11Connection::X11Connection() = default;

X11Connection::~X11Connection()
{
    if (observer != nullptr)
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            windowSystem->setEventObserver (nullptr);
}

_XDisplay* X11Connection::get()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

const X11Atoms& X11Connection::atoms()
{
    if (atomList == nullptr)
        atomList = std::make_unique<X11Atoms> (get());

    return *atomList;
}

void X11Connection::addListener (Listener& listener)
{
    listeners.add (&listener);

    if (observer != nullptr || get() == nullptr)
        return;

    observer = std::make_unique<Observer> (*this);
    juce::XWindowSystem::getInstance()->setEventObserver (observer.get());
}

void X11Connection::removeListener (Listener& listener)
{
    listeners.remove (&listener);
}

void X11Connection::selectInput (unsigned long window, long mask)
{
    auto* display = get();

    if (display == nullptr || window == None)
        return;

    const auto known = selectedInput.find (window);
    auto selected = known != selectedInput.end() ? known->second : 0L;

    // What JUCE (or anyone on this connection) asked of the window stays:
    // a new mask replaces the connection's old one.
    if (known == selectedInput.end())
    {
        XWindowAttributes attributes{};

        if (XGetWindowAttributes (display, window, &attributes) != 0)
            selected = attributes.your_event_mask;
    }

    if ((selected | mask) == selected && known != selectedInput.end())
        return;

    selectedInput[window] = selected | mask;
    XSelectInput (display, window, selected | mask);
    XFlush (display);
}

void X11Connection::forgetWindow (unsigned long window)
{
    selectedInput.erase (window);
}

unsigned long X11Connection::windowOf (juce::ComponentPeer& peer)
{
    return static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
}

std::vector<unsigned long> X11Connection::propertyItems (_XDisplay* display, unsigned long window,
                                                         unsigned long property, unsigned long type)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;

    if (XGetWindowProperty (display, window, property, 0, 4096, False, type, &actualType, &actualFormat, &count,
                            &remaining, &data) == Success &&
        actualType == type && actualFormat == 32 && data != nullptr)
    {
        // Xlib hands each 32-bit item over in a long, sign-extended where a
        // long is wider: 0xFFFFFFFF (a sticky window's desktop) would come
        // back as ~0ul. Only the low 32 bits are the item.
        const auto* values = reinterpret_cast<const unsigned long*> (data);

        for (unsigned long i = 0; i < count; ++i)
            items.push_back (values[i] & 0xFFFFFFFFul);
    }

    if (data != nullptr)
        XFree (data);

    return items;
}

} // namespace VELMOR
