/*
 * Draws a header button as a tile with an icon made of lines, and describes it to assistive
 * technology. The same toggle state picks the tile's colours and, for a button whose clicks toggle
 * it, the checked state that is read out. Actions from assistive technology are turned into
 * ordinary clicks, so they reach the same onClick as the mouse.
 */
#include "HeaderIconButton.h"

namespace VELMOR
{

HeaderIconButton::HeaderIconButton (const juce::String& name, int kind)
    : juce::Button (name)
    , iconKind (kind)
{
    setTooltip (name);
}

// The role and the actions are fixed when the handler is made, from whether clicks toggle the
// button at that moment; the checked state is read on each query.
std::unique_ptr<juce::AccessibilityHandler> HeaderIconButton::createAccessibilityHandler()
{
    struct Handler final : public juce::AccessibilityHandler
    {
        // Press and toggle both trigger a click, which itself flips a toggle button. triggerClick
        // posts a message, so the click happens after the action has returned.
        Handler (HeaderIconButton& b, bool toggles)
            : juce::AccessibilityHandler (
                  b, toggles ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::button,
                  toggles ? juce::AccessibilityActions()
                                .addAction (juce::AccessibilityActionType::press, [&b] { b.triggerClick(); })
                                .addAction (juce::AccessibilityActionType::toggle, [&b] { b.triggerClick(); })
                          : juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                    [&b] { b.triggerClick(); }))
            , button (b)
            , isToggle (toggles)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = juce::AccessibilityHandler::getCurrentState();

            // The base state is extended, not replaced, so what it says about focus and the like
            // is kept. A push button shown as on, as the settings button can be, is not reported
            // as checked.
            if (isToggle)
                state = button.getToggleState() ? state.withCheckable().withChecked() : state.withCheckable();

            return state;
        }

        juce::String getHelp() const override { return button.getTooltip(); }

        HeaderIconButton& button;
        const bool isToggle;
    };

    return std::make_unique<Handler> (*this, getClickingTogglesState());
}

void HeaderIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A button held down looks the same as one that is on, and the hover tint below is left out
    // for both.
    const bool on = down || getToggleState();
    auto tile = findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);

    if (highlighted && ! on)
        tile = tile.contrasting (0.08f);

    g.setColour (tile);
    g.fillRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 6.0f);

    g.setColour (findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));

    // The icons have a fixed size around the centre and do not scale. The gear's spokes reach 10
    // pixels out, so in a button of 34 by 30 they run from y 5 to y 25.
    const auto cx = w * 0.5f;
    const auto cy = h * 0.5f;

    // Kind 1 gets the bare tile; the last branch takes all other numbers.
    if (iconKind == 3)
    {
        g.drawLine (cx - 6.0f, cy - 6.0f, cx + 6.0f, cy + 6.0f, 2.0f);
        g.drawLine (cx + 6.0f, cy - 6.0f, cx - 6.0f, cy + 6.0f, 2.0f);
    }
    else if (iconKind == 0)
    {
        juce::Path pin;
        // Four separate strokes in one path: the cap, the narrowing body, the crossbar and the
        // needle, which reaches 9 below the centre.
        pin.startNewSubPath (cx - 6.0f, cy - 7.0f);
        pin.lineTo (cx + 6.0f, cy - 7.0f);
        pin.startNewSubPath (cx - 4.0f, cy - 6.0f);
        pin.lineTo (cx - 3.0f, cy);
        pin.lineTo (cx + 3.0f, cy);
        pin.lineTo (cx + 4.0f, cy - 6.0f);
        pin.startNewSubPath (cx - 6.0f, cy + 1.0f);
        pin.lineTo (cx + 6.0f, cy + 1.0f);
        pin.startNewSubPath (cx, cy + 1.0f);
        pin.lineTo (cx, cy + 9.0f);
        g.strokePath (pin, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (iconKind != 1)
    {
        for (int spoke = 0; spoke < 8; ++spoke)
        {
            // Spokes stand 45 degrees apart, each from radius 7, the ring's, to 10. Spoke 0 points
            // right, from cx + 7 to cx + 10; spoke 2 points down, as y grows downwards.
            const auto angle = juce::MathConstants<float>::pi * 0.25f * (float) spoke;
            const auto dx = std::cos (angle);
            const auto dy = std::sin (angle);
            g.drawLine (cx + 7.0f * dx, cy + 7.0f * dy, cx + 10.0f * dx, cy + 10.0f * dy, 2.0f);
        }

        g.drawEllipse (cx - 7.0f, cy - 7.0f, 14.0f, 14.0f, 2.0f);
        g.fillEllipse (cx - 2.0f, cy - 2.0f, 4.0f, 4.0f);
    }
}

} // namespace VELMOR
