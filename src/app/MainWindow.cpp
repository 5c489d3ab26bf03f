#include "MainWindow.h"

#include "app/ApplicationDescriptor.h"
#include "app/ApplicationIcon.h"
#include "content/VELMORContent.h"
#include "engine/Engine.h"
#include "engine/GhostGeometry.h"
#include "occupancy/CollisionResolver.h"
#include "persistence/DisplayList.h"

#include <utility>

namespace VELMOR
{

MainWindow::MainWindow()
    : juce::DocumentWindow ("VELMOR Calculator", juce::Colours::transparentBlack, juce::DocumentWindow::allButtons,
                            false)
    , displayScales ([this] { return x11.scale(); },
                     [this] (juce::Rectangle<int> monitor) { return x11.workAreaWithin (monitor); },
                     juce::jmax (ApplicationDescriptor::calculator().defaultBounds.getWidth(),
                                 GhostGeometry::minimumPanelWidth),
                     juce::jmax (ApplicationDescriptor::calculator().defaultBounds.getHeight(),
                                 GhostGeometry::minimumPanelHeight))
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);

    // The window is made with an alpha channel whether or not a compositor
    // runs now, so that one started later shows it translucent without the
    // window being made again. (The document window would turn a transparent
    // background opaque black when no compositor runs at this moment.)
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::transparentBlack);
    setOpaque (false);
    setAlwaysOnTop (true);
    setDropShadowEnabled (true);

    // The window is made at the calculator's size, never at the document
    // window's smallest one: a busy window manager may report the window as
    // it was made before it has given it the size asked for next.
    setBounds (ApplicationDescriptor::calculator().defaultBounds);
    addToDesktop();

    // The desktop's icon for the window (task bars, switchers): the same
    // picture as the menu entry's.
    const auto icon = ApplicationIcon::render (128);
    setIcon (icon);

    if (auto* peer = getPeer())
    {
        peer->setIcon (icon);
        pointerSource.followCrossings (*peer);
        pointerSource.onCrossingFollowedWindow ([this] (bool entered) { pointerCrossed (entered); });
    }

    x11.follow (*this);

    setContentOwned (new VELMORContent(), false);
    content = dynamic_cast<VELMORContent*> (getContentComponent());

    content->addMouseListener (this, true);
    content->addKeyListener (this);

    auto sources = EngineSources{};
    sources.displays = [this] { return displays(); };
    sources.shiftIsHeld = [this]
    {
        if (const auto reading = pointerSource.query())
            return reading->shiftHeld;

        return juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
    };

    engine = std::make_unique<Engine> (*this, ApplicationDescriptor::calculator(), std::move (sources));

    // Every binding but quit looks the engine up when it runs.
    auto bindings = VELMORContent::Actions{};
    bindings.quit = []
    {
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
    };
    bindings.ghostNow = [this] { engine->requestGhost(); };
    bindings.openSettings = [this] { engine->openSettings(); };
    bindings.openPalette = [this] { engine->openPalette(); };
    bindings.closePalette = [this] { engine->closePalette(); };
    bindings.closeSettings = [this] { engine->closeSettings(); };
    bindings.globalGhost = [this] { engine->globalGhostCommand(); };
    bindings.openGhost = [this] { engine->windowActivated(); };
    bindings.pinChanged = [this] (bool pinned) { engine->pinChanged (pinned); };
    bindings.settingsChanged = [this] (Settings settings) { engine->settingsChanged (settings); };
    bindings.pointerEntered = [this] (juce::Point<int> screenPosition) { engine->pointerEntered (screenPosition); };
    bindings.pointerLeft = [this]
    {
        // The server told of the pointer crossing out of the window, a warp's
        // as a mouse's: a reading kept from before has it inside.
        pointerSource.forgetReading();
        engine->pointerLeft();
    };
    bindings.dragStarted = [this] { engine->dragStarted(); };
    bindings.dragEnded = [this] { engine->dragEnded(); };
    content->setActions (std::move (bindings));

    commandManager.registerAllCommandsForTarget (this);
    addKeyListener (commandManager.getKeyMappings());

    engine->desktopAnimationsChanged (x11.animationsWanted());
    content->setHighContrast (ContentTheme::highContrastOf (x11.themeName()));
    engine->start();
    engine->desktopShownChanged (x11.desktopShown());
    listenToDesktop();

    setVisible (true);
    updateWindowShape();
    content->grabKeyboardFocus();
}

MainWindow::~MainWindow()
{
    if (content != nullptr)
    {
        content->removeMouseListener (this);
        content->removeKeyListener (this);
    }

    removeKeyListener (commandManager.getKeyMappings());

    // This copy's rows leave the shared files before anything the engine
    // drives is freed.
    if (engine != nullptr)
        engine->shutdown();

    content = nullptr;
    clearContentComponent();
}

void MainWindow::listenToDesktop()
{
    x11.onCompositorChanged = [this] { compositorChanged(); };
    x11.onMonitorsChanged = [this]
    {
        if (engine != nullptr)
            engine->displaysChanged();
    };
    x11.onWorkAreaChanged = [this]
    {
        displayScalesMayHaveChanged();
        engine->workAreaChanged();
    };
    x11.onScaleChanged = [this]
    {
        displayScalesMayHaveChanged();
        engine->displaysChanged();
    };
    x11.onAnimationsChanged = [this] (bool wanted) { engine->desktopAnimationsChanged (wanted); };
    x11.onThemeNameChanged = [this] { content->setHighContrast (ContentTheme::highContrastOf (x11.themeName())); };
    x11.onActivationRequest = [this] { engine->windowActivated(); };
    x11.onActiveWindowChanged = [this] (bool active, bool notTheUsersChoice)
    { activeWindowChanged (active, notTheUsersChoice); };
    x11.onDesktopShownChanged = [this] (bool shown) { engine->desktopShownChanged (shown); };
    x11.onShownChanged = [this] (bool minimised) { engine->windowMinimisedChanged (minimised); };
    x11.onReappeared = [this] { engine->windowReappeared(); };
    x11.onWindowManagerSettled = [this] { adoptRealPlace(); };
}

//==============================================================================
juce::Rectangle<int> MainWindow::windowBounds() const
{
    return getBounds();
}

void MainWindow::setWindowBounds (juce::Rectangle<int> requested)
{
    if (content == nullptr)
    {
        setBounds (requested);
        return;
    }

    const auto current = getBounds();
    const auto mode = content->getMode();
    const bool growsIntoPanel = mode == ContentMode::application && requested.getWidth() > current.getWidth();
    const bool shrinksFromPanel =
        (mode == ContentMode::settings || mode == ContentMode::palette) && requested.getWidth() < current.getWidth();

    // Anchoring keeps a shown window's right edge and top in place; the
    // window is placed exactly while it is still hidden during start-up.
    if (! isVisible() || ! (growsIntoPanel || shrinksFromPanel))
    {
        setBounds (requested);
        return;
    }

    auto anchored = requested.withPosition (current.getRight() - requested.getWidth(), current.getY());

    const auto desktop = displays();

    if (const auto* display = desktop.displayFor (current))
        anchored = CollisionResolver::fitInto (anchored, display->userArea);

    setBounds (anchored);
}

DisplayList MainWindow::displays() const
{
    return DisplayList::fromDesktop ([this] (juce::Rectangle<int> area) { return x11.workAreaWithin (area); });
}

juce::Image MainWindow::captureWindowSnapshot()
{
    if (content == nullptr)
        return {};

    content->repaint();
    return content->createComponentSnapshot (content->getLocalBounds(), true, 1.0f);
}

void MainWindow::showFace (ContentMode face, const Settings& settings)
{
    // Only what changed reaches the content: a face with its settings, the
    // same face's settings only when they differ from those it shows.
    if (face != content->getMode())
        content->setMode (face, settings);
    else if (normalised (settings) != content->getSettings())
        content->setSettings (settings);
    else
        // The same face asked for again: a compositing window manager that
        // fell behind may still show a frame drawn while the window had
        // another size (a frame of its shrink or glide). A fresh one.
        content->repaint();
}

void MainWindow::presentApplication (const Settings& settings)
{
    showFace (ContentMode::application, settings);
    updateWindowShape();

    for (const auto& key : std::exchange (keysWaiting, {}))
        content->keyPressed (key);
}

void MainWindow::presentSettings (const Settings& settings)
{
    showFace (ContentMode::settings, settings);
    updateWindowShape();
}

void MainWindow::presentPalette (const Settings& settings)
{
    showFace (ContentMode::palette, settings);
    updateWindowShape();
}

void MainWindow::presentTransition (const juce::Image& image, float imageAlpha, float frameAlpha,
                                    const Settings& settings, const juce::String& label)
{
    content->setGhostLook ({ image, imageAlpha, frameAlpha, label });
    showFace (ContentMode::transition, settings);
    updateWindowShape();
}

void MainWindow::presentGhost (const Settings& settings, const juce::String& label)
{
    keysWaiting.clear();
    content->setGhostLook ({ {}, 0.0f, 1.0f, label });
    showFace (ContentMode::ghost, settings);
    updateWindowShape();
}

void MainWindow::setWindowResizable (bool)
{
    setResizeLimits (1, 1, 1600, 1200);
    setResizable (false, false);
}

bool MainWindow::pointerIsInsideWindow() const
{
    if (content == nullptr)
        return false;

    // Where the X server keeps an old position while the pointer is over
    // something else (Xwayland), the pointer's last crossing of the window
    // says it has left, whatever the position says.
    const auto reading = pointerSource.query (pointerLastReportedOnWindow());

    if (reading.has_value() && reading->insideWindow == false)
        return false;

    const auto pointer = reading.has_value() ? reading->position : pointerScreenPosition();

    if (! content->isInsideActiveHitArea (pointer - content->getScreenPosition()))
        return false;

    // The position alone is not enough: the window may be hidden (another
    // desktop, minimised) or covered there (a full-screen window, a menu, a
    // shell's overview).
    return x11.isSeenUnderPointer (pointer);
}

juce::Point<int> MainWindow::pointerScreenPosition() const
{
    if (const auto reading = pointerSource.query (pointerLastReportedOnWindow()))
        return reading->position;

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return { juce::roundToInt (mouse.x), juce::roundToInt (mouse.y) };
}

juce::Point<int> MainWindow::pointerScreenPositionNow()
{
    pointerSource.forgetReading();
    return pointerScreenPosition();
}

bool MainWindow::pointerReportsCoverWindow() const
{
    // Cut to its painted pixels, the see-through inside of a framed ghost
    // takes no pointer.
    return ! cutToPaintedPixels;
}

bool MainWindow::pointerLastReportedOnWindow() const
{
    // What the window's own pointer reports said last, without asking the
    // server where the pointer is now.
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    return content != nullptr && under != nullptr && (under == content || content->isParentOf (under));
}

bool MainWindow::pointerReportedOverWindow() const
{
    return content != nullptr && content->isMouseOver (true);
}

bool MainWindow::watchPointerMotion()
{
    // Where the window's own pointer reports cover its whole active area,
    // they say when the pointer comes; otherwise its next motion is watched for.
    if (pointerReportsCoverWindow())
        return true;

    return pointerSource.reportNextMotion ([this]
    {
        if (engine != nullptr)
            engine->pointerMovedOnScreen();
    });
}

void MainWindow::windowRevealing (RevealCause cause)
{
    // The keyboard follows only the user's own pointer; the user's input is
    // named by its time, so the window manager lets the request through.
    if (cause != RevealCause::userPointer)
        return;

    x11.takeKeyboardFocus (pointerSource.lastInputTime());
}

void MainWindow::activeWindowChanged (bool active, bool notTheUsersChoice)
{
    if (engine == nullptr)
        return;

    if (active)
    {
        // Not the user's activation: a program asked for it (another copy
        // handing the focus back as it ghosts, this one's own reveal), the
        // focus came back after an overview or a menu, or a press on the
        // window itself (a drag of the ghost, a click on the calculator)
        // gave it the focus.
        if (! notTheUsersChoice && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
            && juce::Time::getMillisecondCounterHiRes() - lastPressTime > pressActivationWindow)
            engine->windowActivated();

        return;
    }

    // Where the X server may keep an old pointer position (Xwayland), the
    // user working in another window means the pointer is no longer known
    // to be on this one.
    pointerSource.distrustPosition();

    // The window manager handing the focus around as the desktop comes
    // back is not the user working elsewhere.
    if (! notTheUsersChoice)
        engine->windowDeactivated();
}

void MainWindow::adoptRealPlace()
{
    auto* peer = getPeer();

    if (peer == nullptr || engine == nullptr)
        return;

    // Handed from one window manager to the next, the window may be
    // somewhere else than the toolkit last heard: the X server's word holds.
    if (const auto real = x11.physicalBounds())
    {
        const auto logical = juce::Desktop::getInstance().getDisplays().physicalToLogical (*real);

        if (logical != peer->getBounds())
            peer->setBounds (logical, false);
    }

    engine->workAreaChanged();
}

void MainWindow::windowGhosting()
{
    // A control holding the focus (Tab put it there) is hidden as the window
    // ghosts, and JUCE then hands the focus to the content, taking the X
    // focus back from the window it was just given to: the content takes it
    // now, while the window still has it.
    if (auto* peer = getPeer(); content != nullptr && content->hasKeyboardFocus (true) &&
                                ! content->hasKeyboardFocus (false) && peer != nullptr && peer->isFocused())
        content->grabKeyboardFocus();

    x11.giveKeyboardFocusBack (pointerSource.lastInputTime());
}

void MainWindow::displayScalesMayHaveChanged()
{
    if (! displayScales.update (getPeer()))
        return;

    updateWindowShape();
    repaint();
}

void MainWindow::compositorChanged()
{
    updateWindowShape();
    repaint();
}

void MainWindow::updateWindowShape()
{
    auto* peer = getPeer();

    if (peer == nullptr || content == nullptr)
        return;

    // Clicks outside the content's active hit area reach the window below
    // instead of being swallowed by the transparent rest of the window.
    auto input = content->activeHitRegion();
    input.offsetAll (content->getPosition());
    x11.setInputShape (input);

    // A compositor blends the window's alpha over what lies below; without
    // one, the X server would show every transparent pixel black, so the
    // window is cut to what its face paints.
    cutToPaintedPixels = false;

    if (x11.compositorRunning())
    {
        x11.setBoundingShape (std::nullopt);
        return;
    }

    const auto scale = (float) peer->getPlatformScaleFactor();
    auto painted = content->paintedRegion (scale);
    painted.offsetAll ((content->getPosition().toFloat() * scale).roundToInt());

    cutToPaintedPixels = ! painted.containsRectangle ((getLocalBounds().toFloat() * scale).getSmallestIntegerContainer());
    x11.setBoundingShape (cutToPaintedPixels ? std::optional<juce::RectangleList<int>> (painted) : std::nullopt);
}

void MainWindow::pointerCrossed (bool entered)
{
    if (engine == nullptr || content == nullptr)
        return;

    if (! entered)
    {
        engine->pointerLeft();
        return;
    }

    const auto pointer = pointerScreenPosition();

    if (content->isInsideActiveHitArea (pointer - content->getScreenPosition()))
        engine->pointerCrossedIn (pointer);
}

//==============================================================================
void MainWindow::reportPointer (const juce::MouseEvent& e)
{
    const auto screen = e.getScreenPosition();

    if (engine == nullptr || content == nullptr)
        return;

    // The server told of the pointer moving: a reading kept from before is old.
    pointerSource.forgetReading();

    if (content->isInsideActiveHitArea (screen - content->getScreenPosition()))
        engine->pointerEntered (screen);
}

void MainWindow::mouseMove (const juce::MouseEvent& e)
{
    reportPointer (e);
}

void MainWindow::mouseEnter (const juce::MouseEvent& e)
{
    reportPointer (e);
}

void MainWindow::mouseDown (const juce::MouseEvent& e)
{
    lastPressTime = juce::Time::getMillisecondCounterHiRes();
    reportPointer (e);
}

bool MainWindow::hitTest (int x, int y)
{
    if (content == nullptr)
        return juce::Component::hitTest (x, y);

    return content->isInsideActiveHitArea (content->getLocalPoint (this, juce::Point<int>{ x, y }));
}

bool MainWindow::keyPressed (const juce::KeyPress& key)
{
    return deliverKey (key);
}

bool MainWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return deliverKey (key);
}

bool MainWindow::deliverKey (const juce::KeyPress& key)
{
    if (content == nullptr)
        return false;

    if (content->keyPressed (key))
        return true;

    // While the window grows back, what the user types waits for the
    // calculator (it is typed on it: the window has the focus already);
    // shortcuts go on to the window's commands.
    if (content->getMode() == ContentMode::transition && ! key.getModifiers().isCommandDown()
        && ! key.getModifiers().isAltDown() && keysWaiting.size() < maximumKeysWaiting)
    {
        keysWaiting.add (key);
        return true;
    }

    return false;
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    updateWindowShape();

    if (engine != nullptr)
        engine->windowBoundsChanged();
}

juce::BorderSize<int> MainWindow::getBorderThickness()
{
    // No border: the content covers exactly the rectangle the window reports.
    return {};
}

void MainWindow::moved()
{
    juce::ResizableWindow::moved();

    if (engine != nullptr)
        engine->windowBoundsChanged();
}

void MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
juce::ApplicationCommandTarget* MainWindow::getNextCommandTarget()
{
    return nullptr;
}

void MainWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (globalGhostCommandID);
}

void MainWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID != globalGhostCommandID)
        return;

    result.setInfo ("Global Ghost", "Ghost every local VELMOR window", "VELMOR", 0);
    result.addDefaultKeypress ('g', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
}

bool MainWindow::perform (const InvocationInfo& info)
{
    if (info.commandID != globalGhostCommandID)
        return false;

    if (engine != nullptr)
        engine->globalGhostCommand();

    return true;
}

} // namespace VELMOR
