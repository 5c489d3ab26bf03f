#pragma once

#include "app/DisplayScales.h"
#include "app/WindowHost.h"
#include "content/ContentMode.h"
#include "persistence/DisplayList.h"
#include "x11/X11Desktop.h"
#include "x11/X11PointerSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VELMOR
{

class Engine;
class VELMORContent;

/** The one top-level window: borderless, transparent, always on top, filled
    by the content component. It implements WindowHost for the engine, routes
    hit tests, keys and pointer reports, and offers the "Global Ghost" command.
*/
class MainWindow final : public juce::DocumentWindow,
                         public WindowHost,
                         public juce::ApplicationCommandTarget,
                         public juce::KeyListener
{
public:
    static constexpr juce::CommandID globalGhostCommandID = 0x2000;

    MainWindow();
    ~MainWindow() override;

    // WindowHost
    juce::Rectangle<int> windowBounds() const override;
    void setWindowBounds (juce::Rectangle<int> requested) override;
    juce::Image captureWindowSnapshot() override;
    void presentApplication (const Settings& settings) override;
    void presentSettings (const Settings& settings) override;
    void presentPalette (const Settings& settings) override;
    void presentTransition (const juce::Image& image, float imageAlpha, float frameAlpha, const Settings& settings,
                            const juce::String& label) override;
    void presentGhost (const Settings& settings, const juce::String& label) override;
    void setWindowResizable (bool resizable) override;
    bool pointerIsInsideWindow() const override;
    juce::Point<int> pointerScreenPosition() const override;
    juce::Point<int> pointerScreenPositionNow() override;
    bool pointerReportsCoverWindow() const override;
    bool pointerReportedOverWindow() const override;
    bool watchPointerMotion() override;
    void windowRevealing (RevealCause cause) override;
    void windowGhosting() override;

    // juce::Component and juce::DocumentWindow
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void moved() override;
    juce::BorderSize<int> getBorderThickness() override;
    void closeButtonPressed() override;

    // juce::KeyListener
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    /** The content component (null only during construction and destruction). */
    VELMORContent* getContent() const noexcept { return content; }

    /** The ghost engine (null only during construction and destruction). */
    Engine* getEngine() const noexcept { return engine.get(); }

private:
    /** A compositing manager started or stopped on the screen. With one, the
        window is drawn translucent, alpha and all; without one, only the
        pixels its face paints are drawn (the window's bounding shape), so
        its transparent parts show what lies below instead of black. Nothing
        else about the window changes: face, place and engine state stay.
    */
    void compositorChanged();

    /** The desktop's scale or the work area changed: when the window's scale
        changed with them, its shape and picture follow.
    */
    void displayScalesMayHaveChanged();

    /** Has the engine hear what the desktop reports. */
    void listenToDesktop();

    /** The desktop's displays with the window manager's work areas. */
    DisplayList displays() const;

    /** Shows a face on the content with the engine's settings. */
    void showFace (ContentMode face, const Settings& settings);

    void reportPointer (const juce::MouseEvent& e);

    /** Whether the window's own pointer reports (crossings and motion) last
        had the pointer on the window; asks the server nothing.
    */
    bool pointerLastReportedOnWindow() const;
    bool deliverKey (const juce::KeyPress& key);
    void updateWindowShape();

    /** A window manager took the window or let it go (it started, stopped
        or was replaced) and is done: the window takes the place the X
        server really shows it at, and the engine looks at the work area
        and the other copies anew.
    */
    void adoptRealPlace();

    /** The window manager made the window active, or another one (or none). */
    void activeWindowChanged (bool active, bool notTheUsersChoice);

    /** The pointer crossed into the window or out of it, as the pointer source saw. */
    void pointerCrossed (bool entered);

    VELMORContent* content = nullptr;
    X11PointerSource pointerSource;

    /** The desktop as the X server tells it, over JUCE's own connection: the
        pointer source alone keeps a connection of its own. Each X connection
        counts against the server's limit of clients.
    */
    X11Desktop x11;

    /** The displays' scales, made before the window so that it starts at its display's. */
    DisplayScales displayScales;
    std::unique_ptr<Engine> engine;
    juce::ApplicationCommandManager commandManager;

    /** The window is cut to its painted pixels (no compositor): it takes the
        pointer only where it paints.
    */
    bool cutToPaintedPixels = false;

    /** Keys typed while the window grows back, for the calculator once it shows. */
    juce::Array<juce::KeyPress> keysWaiting;
    static constexpr int maximumKeysWaiting = 64;

    /** When the user last pressed a button on the window (ms). */
    double lastPressTime = -1.0e9;

    /** The window manager's report of a focus change caused by a press on
        the window arrives after it, by up to this long (ms).
    */
    static constexpr double pressActivationWindow = 500.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace VELMOR
