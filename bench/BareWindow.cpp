/*
 * Builds and shows the window wholly in its constructor, so creating the object is enough to put
 * it on screen; closing it quits the program.
 */
#include "BareWindow.h"

namespace VELMOR
{

BareWindow::BareWindow()
    : juce::DocumentWindow ("Bare Window", juce::Colours::transparentBlack, juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    // Needed for see-through corners: the paint below leaves them untouched.
    setOpaque (false);
    setAlwaysOnTop (true);
    setDropShadowEnabled (true);
    setBounds (100, 100, 420, 620);
    setVisible (true);
}

void BareWindow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xf0202024));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 14.0f);
}

juce::BorderSize<int> BareWindow::getBorderThickness()
{
    return {};
}

void BareWindow::closeButtonPressed()
{
    juce::JUCEApplication::quit();
}

} // namespace VELMOR
