#pragma once

#include "x11/X11CompositorWatch.h"
#include "x11/X11Connection.h"
#include "x11/X11DesktopSettings.h"
#include "x11/X11DisplayChanges.h"
#include "x11/X11KeyboardFocus.h"
#include "x11/X11WindowEvents.h"
#include "x11/X11WindowShape.h"
#include "x11/X11WindowVisibility.h"
#include "x11/X11WorkArea.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace VELMOR
{

/** The desktop around one window, as the X server and the window manager
    tell it: the program's one connection to the server and every part that
    asks or listens over it (the window's shapes, the compositing manager,
    the monitors, the work area, the window manager's doings with the
    window, the keyboard focus, the desktop's settings, whether the window
    is seen). It follows the window it is given and tells its owner, on the
    message thread, the few things the window acts on.

    Each part says which X extension or EWMH property it relies on and what
    happens without it; without a display nothing is reported, every
    request does nothing and every question has the answer that changes
    nothing (the window is seen, every monitor is all work area).
*/
class X11Desktop final : private juce::Timer
{
public:
    X11Desktop();
    ~X11Desktop() override;

    /** Starts following the window (which must outlive this object): what
        the window manager does with it, and, for its first focus, the time
        a launcher named for the click that started the program.
    */
    void follow (juce::Component& window);

    /** The scale the desktop asks for; nothing when it publishes none. */
    std::optional<double> scale() const noexcept;

    /** The work area within a monitor, both in the X screen's physical pixels. */
    juce::Rectangle<int> workAreaWithin (juce::Rectangle<int> monitor) const;

    /** Whether the desktop wants animations, whether it is being shown
        (every window hidden) and whether a compositing manager runs, as
        last reported.
    */
    bool animationsWanted() const noexcept;
    bool desktopShown() const noexcept;
    bool compositorRunning() const noexcept;

    /** The desktop theme's name (XSETTINGS Net/ThemeName); empty without one. */
    const juce::String& themeName() const noexcept;

    /** Sets the window's input shape (logical pixels of the window) and its
        bounding shape (physical pixels; nothing for the whole window).
    */
    void setInputShape (const juce::RectangleList<int>& region);
    void setBoundingShape (const std::optional<juce::RectangleList<int>>& physicalRegion);

    /** Asks the window manager for the keyboard focus, or to hand it back
        to the window that had it, naming the time of the user's input that
        led here.
    */
    void takeKeyboardFocus (juce::uint32 userTime);
    void giveKeyboardFocusBack (juce::uint32 userTime);

    /** Whether the window is shown and on top at the pointer (yes before
        it is followed).
    */
    bool isSeenUnderPointer (juce::Point<int> pointer) const;

    /** Where the X server has the window now, in physical pixels. */
    std::optional<juce::Rectangle<int>> physicalBounds() const;

    /** A compositing manager started or stopped. */
    std::function<void()> onCompositorChanged;

    /** Monitors were added, removed, moved or resized; JUCE's displays are up to date. */
    std::function<void()> onMonitorsChanged;

    /** The work area or the desktop's scale changed. */
    std::function<void()> onWorkAreaChanged, onScaleChanged;

    /** The desktop started or stopped wanting animations. */
    std::function<void (bool wanted)> onAnimationsChanged;

    /** The desktop's theme changed its name. */
    std::function<void()> onThemeNameChanged;

    /** The user asked the window manager to activate the window (a task
        bar, a pager, a dock).
    */
    std::function<void()> onActivationRequest;

    /** The window became active or stopped being; see
        X11WindowEvents::onActiveWindowChanged. The window that handed it
        the focus gets it back at giveKeyboardFocusBack().
    */
    std::function<void (bool active, bool notTheUsersChoice)> onActiveWindowChanged;

    /** The desktop started or stopped being shown. */
    std::function<void (bool shown)> onDesktopShownChanged;

    /** The window was mapped, unmapped, minimised or restored, or the
        current desktop changed: whether it is minimised now.
    */
    std::function<void (bool minimised)> onShownChanged;

    /** Called after onShownChanged when the window is shown (viewable, on
        the current desktop) again after it was not.
    */
    std::function<void()> onReappeared;

    /** A window manager took the window or let it go (it started, stopped
        or was replaced), and has been quiet since for windowManagerSettleTime.
    */
    std::function<void()> onWindowManagerSettled;

    /** How long (ms) after the last reparenting the window manager is taken to be done. */
    static constexpr int windowManagerSettleTime = 300;

private:
    juce::ComponentPeer* peer() const;
    void activeWindowChanged (bool active, bool notTheUsersChoice);
    void shownChanged();
    void timerCallback() override;

    juce::Component* window = nullptr;

    /** Whether the window was shown (viewable, on the current desktop) when last asked. */
    bool shownLastTime = true;

    X11Connection connection;
    X11WindowShape shape{ connection };
    X11CompositorWatch compositor{ connection };
    X11DisplayChanges monitors{ connection };
    X11KeyboardFocus keyboardFocus{ connection };
    X11WorkArea workArea{ connection };
    X11WindowEvents windowEvents{ connection };
    X11DesktopSettings settings{ connection };
    mutable X11WindowVisibility visibility{ connection };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (X11Desktop)
};

} // namespace VELMOR
