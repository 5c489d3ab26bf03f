/*
 * Shows one of several faces according to the mode, and runs the calculator behind the keypad.
 * Settings flow one way: a control reports a complete new value through the actions callbacks, and
 * the display follows when setMode or setSettings brings settings in, which then reach the faces,
 * the theme and the ghost. Calculator input from clicks, keys and paste meets in
 * applyCalculatorCommand, after which the display is refreshed and the preferences are saved. The
 * pointer code decides which part of the window reacts and when a press drags it.
 */
#include "VELMORContent.h"

#include "content/CalculatorKeyMap.h"
#include "content/ContentAccessibilityHandler.h"
#include "content/ContentTheme.h"
#include "content/DisplayClipboard.h"

#include <utility>

namespace VELMOR
{
namespace
{

// clang-format off
const std::array<juce::String, CalculatorFace::keyCount> calculatorButtonLabels {
    "AC", juce::String::fromUTF8 ("\xc2\xb1"), "%", juce::String::fromUTF8 ("\xc3\xb7"),
    "7",  "8",                                 "9", juce::String::fromUTF8 ("\xc3\x97"),
    "4",  "5",                                 "6", juce::String::fromUTF8 ("\xe2\x88\x92"),
    "1",  "2",                                 "3", "+",
    "0",  ".", juce::String::fromUTF8 ("\xe2\x8c\xab"), "="
};

using Kind = CalculatorCommand::Kind;

// Shares its order with the labels and the key names, because one index picks from all three:
// index 4 is labelled "7" and sends digit 7. The second member is read for digits alone, so the
// other kinds carry 0.
const std::array<CalculatorCommand, CalculatorFace::keyCount> calculatorCommands {
    CalculatorCommand { Kind::clear, 0 }, { Kind::negate, 0 },       { Kind::percent, 0 },   { Kind::divide, 0 },
    CalculatorCommand { Kind::digit, 7 }, { Kind::digit, 8 },        { Kind::digit, 9 },     { Kind::multiply, 0 },
    CalculatorCommand { Kind::digit, 4 }, { Kind::digit, 5 },        { Kind::digit, 6 },     { Kind::subtract, 0 },
    CalculatorCommand { Kind::digit, 1 }, { Kind::digit, 2 },        { Kind::digit, 3 },     { Kind::add, 0 },
    CalculatorCommand { Kind::digit, 0 }, { Kind::decimalPoint, 0 }, { Kind::backspace, 0 }, { Kind::equals, 0 }
};

/** What a screen reader says for each keypad key, and the key that types
    it (a GTK accelerator name), in keypad order.
*/
const std::array<std::pair<const char*, const char*>, CalculatorFace::keyCount> calculatorKeyNames {{
    { "clear", "Escape" }, { "change sign", "F9" }, { "percent", "percent" },  { "divide", "slash" },
    { "7", "7" },          { "8", "8" },            { "9", "9" },              { "times", "asterisk" },
    { "4", "4" },          { "5", "5" },            { "6", "6" },              { "minus", "minus" },
    { "1", "1" },          { "2", "2" },            { "3", "3" },              { "plus", "plus" },
    { "0", "0" },          { "decimal point", "period" }, { "backspace", "BackSpace" }, { "equals", "Return" }
}};

/** The twelve border colours of the palette face, in swatch order. */
const std::array<juce::Colour, PaletteFace::swatchCount> palette {
    juce::Colour (0xE6FFFFFFu), juce::Colour (0xE6808080u), juce::Colour (0xE6141414u), juce::Colour (0xE6FF4FA3u),
    juce::Colour (0xE6FF4040u), juce::Colour (0xE6FF8C29u), juce::Colour (0xE6A8D93Fu), juce::Colour (0xE63ECF66u),
    juce::Colour (0xE6FFD12Eu), juce::Colour (0xE659C7FFu), juce::Colour (0xE62E78FFu), juce::Colour (0xE6975BDCu)
};

/** The palette's colours in words, in swatch order. */
const std::array<const char*, PaletteFace::swatchCount> paletteNames {
    "white", "grey", "black", "pink", "red", "orange", "lime", "green", "yellow", "sky blue", "blue", "purple"
};
// clang-format on

/** Calls a callback unless it is empty. */
template <typename... Args>
void callIfSet (const std::function<void (Args...)>& callback, Args... args)
{
    // Calling an empty std::function throws, so an action that nobody has set is skipped instead.
    if (callback)
        callback (args...);
}

/** Positive zero for any zero, so a result never shows as "-0". */
double withoutNegativeZero (double value)
{
    // Negative zero compares equal to 0.0, so both zeros take the first branch and come out as the
    // positive literal. NaN compares unequal and passes through unchanged.
    return value == 0.0 ? 0.0 : value;
}

} // namespace

//==============================================================================
VELMORContent::VELMORContent()
    : preferences (preferencesStore.begin())
{
    setOpaque (false);
    setWantsKeyboardFocus (true);
    // As a focus container this component is the one JUCE asks for a traverser, so
    // createKeyboardFocusTraverser decides where the focus goes.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // These lambdas read actions when they run, not now, so the callbacks can be filled in after
    // construction.
    header.onClose = [this] { callIfSet (actions.quit); };
    header.onSettings = [this] { toggleSettings(); };
    header.onGhostNow = [this] { callIfSet (actions.ghostNow); };
    header.onPinChanged = [this] (bool pinned) { callIfSet (actions.pinChanged, pinned); };

    // persistPreferences reads this choice back from the face, so the loaded value has to be there
    // before the first save, or the save would overwrite it with the face's own default.
    calculatorFace.setKeepsPreviousDisplay (preferences.previousDisplay);
    calculatorFace.onPreviousDisplayClicked = [this]
    {
        preferences.previousDisplay = calculatorFace.keepsPreviousDisplay();
        persistPreferences();
    };

    if (preferences.previousDisplay)
        restorePreviousDisplay();

    for (size_t i = 0; i < CalculatorFace::keyCount; ++i)
        calculatorFace.labelKey (i, calculatorButtonLabels[i], calculatorKeyNames[i].first,
                                 calculatorKeyNames[i].second);
    calculatorFace.onKeyClicked = [this] (size_t i) { dispatchCalculatorCommand (calculatorCommands[i]); };

    settingsFace.onSettingsChanged = [this] (Settings settings) { callIfSet (actions.settingsChanged, settings); };
    settingsFace.onOpenPalette = [this] { callIfSet (actions.openPalette); };

    for (size_t j = 0; j < PaletteFace::swatchCount; ++j)
        paletteFace.colourSwatch (j, palette[j], paletteNames[j]);
    paletteFace.onBack = [this] { callIfSet (actions.closePalette); };
    paletteFace.onSwatchClicked = [this] (size_t j)
    {
        if (! actions.settingsChanged)
            return;

        // Works on a copy with just the colour replaced. currentSettings stays as it is until the
        // new value comes back through setMode or setSettings.
        auto settings = currentSettings;
        settings.baseColour = palette[j];
        actions.settingsChanged (settings);
    };

    focus.letControlsTakeFocus (*this);

    // Passing true also covers components nested in a child. Events over a control therefore reach
    // the mouse methods below with coordinates relative to that control, which is why mouseDown
    // converts them. Children added after this loop would not be heard.
    for (auto* child : getChildren())
        child->addMouseListener (this, true);

    refreshCalculatorDisplay();
    applyTheme();
    // Runs last because it shows the settings and the face in controls that are labelled and
    // connected by now. It also sets the first title.
    setMode (ContentMode::application, Settings{});
}

VELMORContent::~VELMORContent()
{
    // Saves while the calculator face still exists, since the previous-display choice is read from
    // it.
    persistPreferences();

    // The controls are destroyed after this body has run, so they must let go of the content as a
    // listener first.
    for (auto* child : getChildren())
    {
        child->removeMouseListener (this);
        child->removeKeyListener (this);
    }
}

//==============================================================================
void VELMORContent::setMode (ContentMode newMode, const Settings& settings)
{
    // exchange stores the new mode and returns the old one, so faceChanged is false when the same
    // mode is set again.
    const bool faceChanged = std::exchange (mode, newMode) != newMode;
    // Has to come before showSettings: a slider keeps an edit in progress only on the active face,
    // and that decides what the settings face writes into its sliders.
    settingsFace.setActive (mode == ContentMode::settings);
    showSettings (normalised (settings));
    showFace (faceChanged);
}

void VELMORContent::setSettings (const Settings& settings)
{
    // Normalises just as setMode does, so the faces, the theme and the hit areas work from
    // normalised values whichever way the settings arrive.
    showSettings (normalised (settings));
}

void VELMORContent::setGhostLook (const GhostLook& look)
{
    if (ghostFace.setLook (look))
        repaint();
}

void VELMORContent::showSettings (const Settings& settings)
{
    // The old value is kept for the two comparisons below, while everything called from here on
    // already reads the new one.
    const auto previous = std::exchange (currentSettings, settings);

    settingsFace.show (currentSettings);
    header.showPinned (currentSettings.pinned);

    // Compares the themes rather than the settings, so a change that leaves the colours alone does
    // not recolour every control. It may still need the repaint below.
    if (ContentTheme (previous, highContrast) != currentTheme())
        applyTheme();

    if (previous != currentSettings)
        repaint();
}

void VELMORContent::showFace (bool faceChanged)
{
    header.showFace (mode);
    calculatorFace.setVisible (mode == ContentMode::application);
    settingsFace.setVisible (mode == ContentMode::settings);
    paletteFace.setVisible (mode == ContentMode::palette);

    // The constructor's call may set the mode that is already there; the empty title makes sure
    // that the first face is named as well.
    if (faceChanged || getTitle().isEmpty())
    {
        setTitle (ContentAccessibilityHandler::faceTitle (mode));

        // JUCE gives no handler while the component is in no window. The title is set before the
        // events go out, so a screen reader that reacts to them reads the new one.
        if (auto* handler = getAccessibilityHandler())
        {
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::structureChanged);
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
        }
    }

    repaint();
}

bool VELMORContent::showsHeader() const noexcept
{
    return mode == ContentMode::application || mode == ContentMode::settings || mode == ContentMode::palette;
}

void VELMORContent::setHighContrast (HighContrast contrast)
{
    // Stores the new contrast and leaves early if it equals the old one, which saves recolouring
    // all the controls.
    if (std::exchange (highContrast, contrast) == contrast)
        return;

    applyTheme();
    repaint();
}

ContentTheme VELMORContent::currentTheme() const
{
    // Built afresh on each call from the current settings and contrast, so there is no stored
    // theme to keep in step with them.
    return ContentTheme (currentSettings, highContrast);
}

void VELMORContent::applyTheme()
{
    const auto theme = currentTheme();
    header.applyTheme (theme);
    calculatorFace.applyTheme (theme);
    settingsFace.applyTheme (theme);
    paletteFace.applyTheme (theme);
}

//==============================================================================
void VELMORContent::resized()
{
    // Lays out every face, hidden ones included, so switching faces needs no new layout.
    header.layout (getWidth());
    calculatorFace.layout (getWidth());
    settingsFace.layout (getWidth());
    paletteFace.layout (getWidth(), getHeight());
}

void VELMORContent::paint (juce::Graphics& g)
{
    // Without a header there are no panel and no controls to paint around; the ghost face does all
    // the painting for these modes.
    if (! showsHeader())
    {
        ghostFace.paint (g, mode, currentSettings, currentTheme());
        return;
    }

    const auto theme = currentTheme();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Inset by one pixel on each side. The limit keeps a tiny window from giving a negative size:
    // a width of 1 gives 0, not -1.
    const juce::Rectangle<float> panel{ 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) };
    g.fillAll (theme.panelFill());
    g.setColour (theme.panelFill());
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (theme.panelOutline());
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);
    g.setColour (theme.headerSeparator());
    // Lies on the last pixel row of the header and stops one pixel short of each side, where the
    // outline runs.
    g.fillRect (1, HeaderBar::height - 1, getWidth() - 2, 1);

    if (mode == ContentMode::application)
        calculatorFace.paintDisplayPanel (g, theme);
    else if (mode == ContentMode::settings)
        settingsFace.paintSliderNames (g, theme);
    else if (mode == ContentMode::palette)
        paletteFace.paintSwatchRings (g, theme);
}

void VELMORContent::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, so no control covers the ring.
    focus.paintRing (g, currentTheme().focusRing());
}

std::vector<juce::Component*> VELMORContent::focusOrder()
{
    std::vector<juce::Component*> order;

    // Modes without a header offer nothing to Tab to, so the order stays empty. Otherwise the
    // header's controls come before those of the face shown.
    if (! showsHeader())
        return order;

    header.appendFocusOrder (order);

    if (mode == ContentMode::application)
        calculatorFace.appendFocusOrder (order);
    else if (mode == ContentMode::settings)
        settingsFace.appendFocusOrder (order);
    else
        paletteFace.appendFocusOrder (order);

    return order;
}

std::unique_ptr<juce::ComponentTraverser> VELMORContent::createKeyboardFocusTraverser()
{
    return focus.createTraverser();
}

std::unique_ptr<juce::AccessibilityHandler> VELMORContent::createAccessibilityHandler()
{
    // Pressing the ghost opens it as a task bar's activation would; the
    // other faces are opened already.
    auto press = [safe = juce::Component::SafePointer<VELMORContent> (this)]
    {
        // A screen reader may keep the handler's action longer than the content lives; the safe
        // pointer is null by then and the press does nothing.
        if (safe != nullptr && (safe->mode == ContentMode::ghost || safe->mode == ContentMode::transition) &&
            safe->actions.openGhost)
            safe->actions.openGhost();
    };

    return std::make_unique<ContentAccessibilityHandler> (*this, std::move (press));
}

juce::RectangleList<int> VELMORContent::paintedRegion (float scale) const
{
    return ghostFace.paintedRegion (mode, currentSettings, currentTheme(), scale);
}

//==============================================================================
juce::Rectangle<int> VELMORContent::ghostLabelHitBounds() const
{
    return ghostFace.labelBounds (currentSettings);
}

bool VELMORContent::isInsideActiveHitArea (juce::Point<int> p) const
{
    // The right and bottom edges are outside: with a width of 300, x = 299 is in and x = 300 is
    // out.
    if (p.x < 0 || p.y < 0 || p.x >= getWidth() || p.y >= getHeight())
        return false;

    // Every mode but the ghost reacts over its whole area. The ghost does so with its border on;
    // with the border off it reacts on its label alone, and with both off nowhere.
    return mode != ContentMode::ghost || currentSettings.borderEnabled ||
           (currentSettings.labelEnabled && ghostLabelHitBounds().contains (p));
}

juce::RectangleList<int> VELMORContent::activeHitRegion() const
{
    // The same rule as isInsideActiveHitArea, given as a region. The two must change together, or
    // the region and the hit test would disagree about where the ghost reacts.
    if (mode != ContentMode::ghost || currentSettings.borderEnabled)
        return getLocalBounds();

    // Clipped to the window because the point test also rejects anything outside it, even where
    // the label's box reaches further.
    if (currentSettings.labelEnabled)
        return ghostLabelHitBounds().getIntersection (getLocalBounds());

    return {};
}

bool VELMORContent::pointerIsInsideActiveHitArea() const
{
    // Asks for the pointer's position now instead of using an event's, then moves it from screen
    // coordinates to those of the content.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const juce::Point<int> screen{ juce::roundToInt (mouse.x), juce::roundToInt (mouse.y) };
    return isInsideActiveHitArea (screen - getScreenPosition());
}

bool VELMORContent::hitTest (int x, int y)
{
    return isInsideActiveHitArea ({ x, y });
}

//==============================================================================
void VELMORContent::mouseEnter (const juce::MouseEvent& e)
{
    callIfSet (actions.pointerEntered, e.getScreenPosition());
}

void VELMORContent::mouseMove (const juce::MouseEvent& e)
{
    // Over the ghost each movement reports the pointer again, so whoever handles pointerEntered
    // must expect repeated calls without a pointerLeft between them.
    if (mode == ContentMode::ghost)
        callIfSet (actions.pointerEntered, e.getScreenPosition());
}

void VELMORContent::mouseExit (const juce::MouseEvent&)
{
    // An exit also arrives when the pointer merely crosses from the content to one of its
    // controls, or from one control to another. It counts as leaving only if the pointer is really
    // outside the active area.
    if (! pointerIsInsideActiveHitArea())
        callIfSet (actions.pointerLeft);
}

void VELMORContent::mouseDown (const juce::MouseEvent& e)
{
    // Comes before the early returns below, so the focus logic hears of every press, whatever the
    // press turns out to do.
    focus.pointerPressed();

    // With Shift held the ghost can be dragged from wherever it accepts the press; without Shift,
    // the header test further down keeps a press on it from starting a drag.
    if (mode == ContentMode::ghost && e.mods.isShiftDown())
    {
        startWindowDrag (e);
        return;
    }

    // The event may come from a child, so its position is converted to the content's coordinates
    // before it is compared with the display. No drag begins here, and the release that follows is
    // ignored by mouseUp.
    if (mode == ContentMode::application && e.mods.isPopupMenu() &&
        calculatorFace.displayBounds().contains (e.getEventRelativeTo (this).getPosition()))
    {
        dragging = false;
        showDisplayMenu();
        return;
    }

    const auto position = e.getEventRelativeTo (this).position;
    const juce::Point<int> p{ juce::roundToInt (position.x), juce::roundToInt (position.y) };
    const bool inHeaderStrip = p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < HeaderBar::height;

    // Only the free part of the header strip drags the window. A press on a header button must
    // stay a click, and a press lower down belongs to the face.
    if (! showsHeader() || ! inHeaderStrip || HeaderBar::isOnButton (p, getWidth()))
    {
        dragging = false;
        return;
    }

    startWindowDrag (e);
}

void VELMORContent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        if (auto* window = windowToDrag())
            dragger.dragComponent (window, e, nullptr);
}

void VELMORContent::mouseUp (const juce::MouseEvent&)
{
    // Keeps the callbacks paired: dragEnded is reported just for a press that had reported
    // dragStarted.
    if (! dragging)
        return;

    dragging = false;
    callIfSet (actions.dragEnded);
}

void VELMORContent::startWindowDrag (const juce::MouseEvent& e)
{
    // The callback runs before the dragger records where the window was grabbed, so a move of the
    // window made by the callback is already counted in that offset.
    dragging = true;
    callIfSet (actions.dragStarted);

    if (auto* window = windowToDrag())
        dragger.startDraggingComponent (window, e);
}

juce::Component* VELMORContent::windowToDrag()
{
    // Climbs to the topmost parent, so the whole window moves and not the content inside it.
    // Without a parent this is the content itself, so the result is not null.
    juce::Component* top = this;
    while (auto* parent = top->getParentComponent())
        top = parent;
    return top;
}

//==============================================================================
bool VELMORContent::keyPressed (const juce::KeyPress& key, juce::Component* control)
{
    // Comparing with a bare key code matches only when no modifier is held. Space on a control
    // that is not a button, such as a slider, goes on to the content's own keys.
    if (key == juce::KeyPress::spaceKey)
    {
        if (auto* button = dynamic_cast<juce::Button*> (control))
        {
            button->triggerClick();
            return true;
        }
    }

    // The calculator's keys first: Return is "=" whatever key has the focus.
    return keyPressed (key);
}

void VELMORContent::toggleSettings()
{
    // From the palette this closes the settings altogether, whereas Escape goes back just one
    // face. In the ghost modes it does nothing.
    if (mode == ContentMode::application)
        callIfSet (actions.openSettings);
    else if (mode == ContentMode::settings || mode == ContentMode::palette)
        callIfSet (actions.closeSettings);
}

bool VELMORContent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto text = key.getTextCharacter();

    // With Ctrl held, X11 reports the control code (0x07) as the text
    // character; the letter is then in the key code.
    const auto letter = text >= 0x20 ? text : (juce::juce_wchar) key.getKeyCode();

    // Shift+Tab moves backwards. Tab with Ctrl or Alt is not treated as focus movement and goes on
    // through the tests below.
    if (key.isKeyCode (juce::KeyPress::tabKey) && ! mods.isCtrlDown() && ! mods.isAltDown())
        return focus.move (! mods.isShiftDown());

    // Tested before anything that depends on the face, so it works in every mode. It needs Shift,
    // which plainCtrl excludes, so the two groups of shortcuts cannot overlap.
    if (mods.isShiftDown() && (mods.isCtrlDown() || mods.isCommandDown()) && (letter == 'g' || letter == 'G'))
    {
        callIfSet (actions.globalGhost);
        return true;
    }

    const bool plainCtrl = (mods.isCtrlDown() || mods.isCommandDown()) && ! mods.isShiftDown() && ! mods.isAltDown();

    if (plainCtrl && showsHeader() && header.pressShortcut (letter))
        return true;

    // Escape steps back one face: from the palette to the settings, from the
    // settings to the calculator.
    if (key == juce::KeyPress::escapeKey && (mode == ContentMode::settings || mode == ContentMode::palette))
    {
        // Escape on the calculator does not come here; it goes on to the calculator's key map
        // below.
        callIfSet (mode == ContentMode::palette ? actions.closePalette : actions.closeSettings);
        return true;
    }

    // The remaining keys belong to the calculator. Returning false on another face tells JUCE that
    // the key was not used.
    if (mode != ContentMode::application)
        return false;

    if (plainCtrl)
    {
        if (letter == 'c' || letter == 'C')
        {
            copyDisplayToClipboard();
            return true;
        }

        if (letter == 'v' || letter == 'V')
        {
            pasteFromClipboard();
            return true;
        }
    }

    // The calculator's own keys.
    if (const auto command = CalculatorKeyMap::commandFor (key, decimalComma))
    {
        dispatchCalculatorCommand (*command);
        return true;
    }

    return false;
}

//==============================================================================
void VELMORContent::dispatchCalculatorCommand (CalculatorCommand command)
{
    // Kept apart from the finishing step so that a paste can apply many commands and still refresh
    // and save once.
    applyCalculatorCommand (command);
    finishCalculatorInput();
}

void VELMORContent::finishCalculatorInput()
{
    // Must come before saving: persistPreferences repaints at once, and that repaint should
    // already have the new text.
    refreshCalculatorDisplay();
    persistPreferences();

    // A key pressed from the keyboard keeps the focus where Tab put it; after
    // a click the content takes it, so no button keeps it.
    if (! (focus.isKeyboardNavigating() && hasKeyboardFocus (true)))
        grabKeyboardFocus();
}

void VELMORContent::copyDisplayToClipboard() const
{
    // An error message is not a number, so nothing is copied and the clipboard keeps what it had.
    if (mode == ContentMode::application && ! calculator.error)
        DisplayClipboard::copy (calculator.display);
}

void VELMORContent::pasteFromClipboard()
{
    if (mode != ContentMode::application)
        return;

    const auto entry = DisplayClipboard::entryFromClipboard();

    if (! entry.has_value())
        return;

    // The pasted number replaces the entry being typed, as a new number would.
    calculator.startNewEntry = true;

    // Replays the pasted number as key presses, so it obeys the same entry rules as typing, such
    // as the limit on digits.
    for (const auto command : entry->keys)
        applyCalculatorCommand (command);

    // Replaces the text that the replayed keys have built, so it has to follow them.
    if (entry->shownAsResult.isNotEmpty())
        calculator.display = entry->shownAsResult;

    finishCalculatorInput();
}

void VELMORContent::showDisplayMenu()
{
    // The content owns the display: while it exists, so does the content.
    DisplayClipboard::showMenu (
        calculatorFace.display(), ! calculator.error, [this] { copyDisplayToClipboard(); },
        [this] { pasteFromClipboard(); });
}

void VELMORContent::applyCalculatorCommand (CalculatorCommand command)
{
    // startNewEntry means that the next digit begins a new number instead of extending the
    // display. pending is the operation waiting for its second number, with the first in
    // accumulator. lastOperation and lastOperand let a repeated "=" do the same step again, and
    // justEvaluated marks the display as a finished result.
    auto& e = calculator;

    const auto clear = [&e]
    {
        e.display = "0";
        e.accumulator = 0.0;
        e.lastOperand = 0.0;
        e.pending = CalculatorEngine::Operation::none;
        e.lastOperation = CalculatorEngine::Operation::none;
        e.startNewEntry = true;
        e.justEvaluated = false;
        e.error = false;
    };

    const auto beginEntryIfNeeded = [&e]
    {
        if (! e.startNewEntry)
            return;

        // A number typed after a finished result starts a new calculation. After 2 + 3 = the last
        // operation is add; typing 7 forgets it, so the next "=" leaves 7 alone instead of adding
        // 3.
        if (e.justEvaluated && e.pending == CalculatorEngine::Operation::none)
        {
            e.accumulator = 0.0;
            e.lastOperation = CalculatorEngine::Operation::none;
        }

        e.display = "0";
        e.startNewEntry = false;
    };

    const auto kind = command.kind;
    bool ignored = false;

    // Clear is dealt with before the error test, so it works in any state. In an error a digit or
    // the point clears first and is then entered, while the other keys are ignored.
    if (kind == Kind::clear)
    {
        clear();
        ignored = true;
    }
    else if (e.error)
    {
        if (kind == Kind::digit || kind == Kind::decimalPoint)
            clear();
        else
            ignored = true;
    }

    if (! ignored)
    {
        switch (kind)
        {
            case Kind::digit:
            {
                const auto digit = juce::jlimit (0, 9, command.value);
                beginEntryIfNeeded();

                // Counts digits alone, not the sign or the point. A sixteenth digit is still
                // accepted; a seventeenth is dropped and the display stays as it was.
                int digits = 0;
                for (auto c : e.display)
                    if (c >= '0' && c <= '9')
                        ++digits;

                if (digits >= 16)
                    break;

                // A lone zero is replaced, so 0 and then 7 gives "7", not "07". "-0" can arise by
                // deleting from "-0.5"; typing 7 then gives "-7".
                if (e.display == "0")
                    e.display = juce::String (digit);
                else if (e.display == "-0")
                    e.display = "-" + juce::String (digit);
                else
                    e.display << digit;

                e.justEvaluated = false;
                break;
            }

            case Kind::decimalPoint:
                // A new entry starts from "0", so the point alone gives "0.". A second point in
                // the same number is ignored.
                beginEntryIfNeeded();
                if (! e.display.containsChar ('.'))
                    e.display << ".";
                e.justEvaluated = false;
                break;

            case Kind::add:
                e.chooseOperation (CalculatorEngine::Operation::add);
                break;
            case Kind::subtract:
                e.chooseOperation (CalculatorEngine::Operation::subtract);
                break;
            case Kind::multiply:
                e.chooseOperation (CalculatorEngine::Operation::multiply);
                break;
            case Kind::divide:
                e.chooseOperation (CalculatorEngine::Operation::divide);
                break;

            case Kind::percent:
            {
                // With an addition or subtraction waiting, the percentage is taken of the first
                // number: 200 + 10 % shows 20. Otherwise it is a plain hundredth, so 10 becomes
                // 0.1.
                auto v = e.displayValue();
                if (e.pending == CalculatorEngine::Operation::add || e.pending == CalculatorEngine::Operation::subtract)
                    v *= e.accumulator;
                v /= 100.0;

                // The product above can overflow to infinity when both numbers are huge.
                if (! std::isfinite (v))
                {
                    e.enterErrorState();
                }
                else
                {
                    e.display = CalculatorEngine::formatNumber (withoutNegativeZero (v));
                    e.error = false;
                }

                e.startNewEntry = false;
                e.justEvaluated = false;
                break;
            }

            case Kind::negate:
                // Changes the text and not the value, so digits as typed survive: "1.50" becomes
                // "-1.50" and back. A plain "0" gets no sign.
                if (e.display != "0")
                    e.display = e.display.startsWithChar ('-') ? e.display.substring (1) : "-" + e.display;
                e.startNewEntry = false;
                e.justEvaluated = false;
                break;

            case Kind::equals:
            {
                const auto v = e.displayValue();
                double lhs = 0.0;
                double rhs = 0.0;
                auto operation = e.pending;

                if (e.pending == CalculatorEngine::Operation::none)
                {
                    if (e.lastOperation == CalculatorEngine::Operation::none)
                        break;

                    // Repeats the last step on the number shown: after 2 + 3 = shows 5, another
                    // "=" computes 5 + 3 and shows 8, and the next shows 11. With no earlier
                    // operation "=" changes nothing.
                    lhs = v;
                    operation = e.lastOperation;
                    rhs = e.lastOperand;
                }
                else
                {
                    lhs = e.accumulator;
                    // If no second number has been typed, the first serves as both: 5 + = computes
                    // 5 + 5.
                    rhs = e.startNewEntry ? e.accumulator : v;
                }

                double result = 0.0;
                // When apply returns false, none of the result fields below are written, so
                // lastOperation and lastOperand keep describing the last step that succeeded.
                if (! e.apply (lhs, operation, rhs, result))
                    break;

                e.lastOperation = operation;
                // Remembers the right-hand number, not the result, because a repeated "=" applies
                // that same number again.
                e.lastOperand = rhs;
                e.pending = CalculatorEngine::Operation::none;
                e.accumulator = result;
                e.display = CalculatorEngine::formatNumber (withoutNegativeZero (result));
                e.error = false;
                e.startNewEntry = true;
                e.justEvaluated = true;
                break;
            }

            case Kind::backspace:
                // A result, or the number left standing after an operation was chosen, is not an
                // entry and cannot be shortened digit by digit.
                if (e.startNewEntry)
                    break;

                // Removing the last digit can leave nothing or a bare minus, and both become "0":
                // "7" and "-7" end the same way.
                e.display = e.display.dropLastCharacters (1);
                if (e.display.isEmpty() || e.display == "-")
                    e.display = "0";
                e.justEvaluated = false;
                break;

            case Kind::clear:
                // Not reached, since clear was handled and marked as ignored before the switch.
                break;
        }
    }
}

void VELMORContent::refreshCalculatorDisplay()
{
    calculatorFace.showDisplay (calculator.display);
    // An error text is shown but not remembered; "0" takes its place, so a later start does not
    // restore an error.
    preferences.lastDisplay = calculator.error ? juce::String ("0") : calculator.display;
}

void VELMORContent::persistPreferences()
{
    preferences.previousDisplay = calculatorFace.keepsPreviousDisplay();
    // In an error lastDisplay is left alone, which keeps the "0" that refreshCalculatorDisplay has
    // put there.
    if (! calculator.error)
        preferences.lastDisplay = calculator.display;

    // The save waits for the disk; the user sees the new display first.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();

    preferencesStore.save (preferences);
}

void VELMORContent::restorePreviousDisplay()
{
    const auto text = preferences.lastDisplay.trim();
    const auto value = CalculatorEngine::valueOf (text);

    // Stored text that is empty or has no finite value falls back to "0"; anything else is
    // formatted again like a result.
    calculator.display = text.isEmpty() || ! std::isfinite (value)
                             ? juce::String ("0")
                             : CalculatorEngine::formatNumber (withoutNegativeZero (value));
    calculator.error = false;
    // Read back from the formatted text, so the accumulator matches what is shown.
    calculator.accumulator = CalculatorEngine::valueOf (calculator.display);
    calculator.pending = CalculatorEngine::Operation::none;
    calculator.lastOperation = CalculatorEngine::Operation::none;
    // The restored number behaves like a finished result: the first digit replaces it, backspace
    // leaves it alone, and "=" has no operation to repeat.
    calculator.startNewEntry = true;
    calculator.justEvaluated = true;
}

} // namespace VELMOR
