#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

/** A window of the calculator's style with nothing behind it: borderless,
    transparent, always on top, with a drop shadow, 420 x 620 at (100, 100),
    painting one dark rounded panel. No timer, no content component, no file:
    the baseline the engine benchmark compares a running copy with.
*/
class BareWindow final : public juce::DocumentWindow
{
public:
    BareWindow();

    void paint (juce::Graphics& g) override;
    juce::BorderSize<int> getBorderThickness() override;
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE (BareWindow)
};

} // namespace VELMOR
