#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace VELMOR
{

class X11Connection;

/** Follows whether the desktop wants animations, the scale it asks for and
    the name of its theme, as it tells X clients through XSETTINGS: the settings manager (GNOME's or Xfce's settings
    daemon) owns the selection _XSETTINGS_S<screen> and keeps the settings
    in its window's property _XSETTINGS_SETTINGS; Gtk/EnableAnimations 0
    asks for none; Net/ThemeName names the theme; Gdk/WindowScalingFactor, Gdk/UnscaledDPI and Xft/DPI give
    the scale, as does Xft.dpi in the root window's resources
    (RESOURCE_MANAGER, what xrdb and the desktops without XSETTINGS set).
    The properties are read once when the object is made, then again
    whenever the server reports one changed (PropertyNotify on the
    manager's window and on the root, handed on by the program's connection
    as they arrive: nothing polls).

    Without a display, without a settings manager, or without the setting,
    animations are wanted and the theme has no name. A settings manager that starts later is not
    followed; one that goes away leaves animations wanted and the scale to
    the resources.
*/
class X11DesktopSettings final
{
public:
    /** Follows over the program's shared connection. */
    explicit X11DesktopSettings (X11Connection& connection);
    ~X11DesktopSettings();

    /** Whether the desktop wants animations, as last read. */
    bool animationsWanted() const noexcept { return animations; }

    /** Called on the message thread when the answer of animationsWanted() changes. */
    std::function<void (bool animationsWanted)> onChange;

    /** The scale the desktop asks for (DesktopScaleRules::scaleOf), as last
        read; nothing when it publishes none.
    */
    std::optional<double> scale() const noexcept { return desktopScale; }

    /** Called on the message thread when the answer of scale() changes. */
    std::function<void()> onScaleChange;

    /** The desktop theme's name, as last read; empty when it publishes none. */
    const juce::String& themeName() const noexcept { return theme; }

    /** Called on the message thread when the answer of themeName() changes. */
    std::function<void()> onThemeNameChange;

    /** The integer setting of that name in the bytes of an XSETTINGS
        property; nothing when the setting is missing, is not an integer, or
        the bytes are not a whole XSETTINGS property (what comes before the
        damage is still read).
    */
    static std::optional<int> integerSetting (const juce::MemoryBlock& property, const juce::String& name);

    /** The string setting of that name, by the same rule. */
    static std::optional<juce::String> stringSetting (const juce::MemoryBlock& property, const juce::String& name);

private:
    void settingsChanged();
    bool readAnimationsWanted();
    std::optional<double> readScale();
    juce::String readThemeName();

    struct Connection;
    std::unique_ptr<Connection> connection;
    bool animations = true;
    std::optional<double> desktopScale;
    juce::String theme;

    X11DesktopSettings (const X11DesktopSettings&) = delete;
    X11DesktopSettings& operator= (const X11DesktopSettings&) = delete;
};

} // namespace VELMOR
