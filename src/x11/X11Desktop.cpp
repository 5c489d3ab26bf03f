#include "x11/X11Desktop.h"

#include <utility>

namespace VELMOR
{
namespace
{

/** Calls a callback that may not be set. */
template <typename Callback, typename... Args>
void tell (const Callback& callback, Args&&... args)
{
    if (callback)
        callback (std::forward<Args> (args)...);
}

} // namespace

X11Desktop::X11Desktop()
{
    compositor.onChange = [this] (bool) { tell (onCompositorChanged); };
    monitors.onChange = [this] { tell (onMonitorsChanged); };
    workArea.onChange = [this] { tell (onWorkAreaChanged); };
    settings.onScaleChange = [this] { tell (onScaleChanged); };
    settings.onChange = [this] (bool wanted) { tell (onAnimationsChanged, wanted); };
    settings.onThemeNameChange = [this] { tell (onThemeNameChanged); };
    windowEvents.onActivationRequest = [this] { tell (onActivationRequest); };
    windowEvents.onActiveWindowChanged = [this] (bool active, bool notTheUsersChoice)
    { activeWindowChanged (active, notTheUsersChoice); };
    windowEvents.onDesktopShownChanged = [this] (bool shown) { tell (onDesktopShownChanged, shown); };
    windowEvents.onShownChanged = [this] { shownChanged(); };

    // A window manager that takes a window over reparents it, then moves and
    // maps it as it likes: only once it is quiet is the window's place its own.
    windowEvents.onReparented = [this] { startTimer (windowManagerSettleTime); };
}

X11Desktop::~X11Desktop() = default;

void X11Desktop::follow (juce::Component& windowToFollow)
{
    window = &windowToFollow;

    if (auto* p = peer())
    {
        windowEvents.follow (*p);

        // A launcher's startup id names the click that started the program;
        // without one the window manager decides the first focus itself.
        keyboardFocus.nameUserTime (*p, X11KeyboardFocus::launcherTime());
    }
}

juce::ComponentPeer* X11Desktop::peer() const
{
    return window != nullptr ? window->getPeer() : nullptr;
}

std::optional<double> X11Desktop::scale() const noexcept
{
    return settings.scale();
}

juce::Rectangle<int> X11Desktop::workAreaWithin (juce::Rectangle<int> monitor) const
{
    return workArea.workAreaWithin (monitor);
}

bool X11Desktop::animationsWanted() const noexcept
{
    return settings.animationsWanted();
}

const juce::String& X11Desktop::themeName() const noexcept
{
    return settings.themeName();
}

bool X11Desktop::desktopShown() const noexcept
{
    return windowEvents.desktopShown();
}

bool X11Desktop::compositorRunning() const noexcept
{
    return compositor.compositorRunning();
}

void X11Desktop::setInputShape (const juce::RectangleList<int>& region)
{
    if (auto* p = peer())
        shape.applyInput (*p, region);
}

void X11Desktop::setBoundingShape (const std::optional<juce::RectangleList<int>>& physicalRegion)
{
    if (auto* p = peer())
        shape.applyBounding (*p, physicalRegion);
}

void X11Desktop::takeKeyboardFocus (juce::uint32 userTime)
{
    if (auto* p = peer())
        keyboardFocus.take (*p, userTime);
}

void X11Desktop::giveKeyboardFocusBack (juce::uint32 userTime)
{
    if (auto* p = peer())
        keyboardFocus.giveBack (*p, userTime);
}

bool X11Desktop::isSeenUnderPointer (juce::Point<int> pointer) const
{
    auto* p = peer();
    return p == nullptr || visibility.isSeenUnderPointer (*p, pointer);
}

std::optional<juce::Rectangle<int>> X11Desktop::physicalBounds() const
{
    auto* p = peer();
    return p != nullptr ? visibility.physicalBounds (*p) : std::nullopt;
}

void X11Desktop::activeWindowChanged (bool active, bool notTheUsersChoice)
{
    // Whoever handed the keyboard over gets it back when the window ghosts,
    // by the pointer or by a key.
    if (auto* p = peer(); p != nullptr && active)
        keyboardFocus.cameFrom (*p, windowEvents.windowActiveBefore());

    tell (onActiveWindowChanged, active, notTheUsersChoice);
}

void X11Desktop::shownChanged()
{
    auto* p = peer();

    if (p == nullptr)
        return;

    tell (onShownChanged, visibility.isMinimised (*p));

    // Asked after the owner has heard: what it did about it may show the window.
    const auto shown = visibility.isShown (*p);

    if (shown && ! shownLastTime)
        tell (onReappeared);

    shownLastTime = shown;
}

void X11Desktop::timerCallback()
{
    stopTimer();
    tell (onWindowManagerSettled);
}

} // namespace VELMOR
