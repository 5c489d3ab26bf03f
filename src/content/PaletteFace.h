#pragma once

#include "content/ContentTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace VELMOR
{

/** The palette face: its title, "Back" and twelve colour swatches (three rows
    of four, centred). Which colour each swatch holds is the content's; the
    face reports clicks.
*/
class PaletteFace final
{
public:
    static constexpr size_t swatchCount = 12;

    /** Makes the controls and adds them to the content. */
    explicit PaletteFace (juce::Component& content);

    /** Gives swatch `index` its colour (set once; no theme changes it) and
        the colour's name in words, for a screen reader.
    */
    void colourSwatch (size_t index, juce::Colour colour, const juce::String& name);

    void setVisible (bool visible);
    void layout (int width, int height);
    void applyTheme (const ContentTheme& theme);

    /** In high contrast, rings each swatch in its colour (its fill then the
        background), the ring edged in the text colour so that a swatch of
        the background's own colour still shows; nothing otherwise.
    */
    void paintSwatchRings (juce::Graphics& g, const ContentTheme& theme) const;

    /** Adds "Back" and the swatches to the face's Tab order. */
    void appendFocusOrder (std::vector<juce::Component*>& order);

    std::function<void()> onBack;
    std::function<void (size_t index)> onSwatchClicked;

private:
    friend struct VELMORContentAccess;

    /** Every control of the face, in the order they are the content's children. */
    std::vector<juce::Component*> controls();

    juce::Label titleLabel;
    juce::TextButton backButton{ "Back" };
    std::array<juce::TextButton, swatchCount> swatches;
    std::array<juce::Colour, swatchCount> swatchColours;
    bool ringsSwatches = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteFace)
};

} // namespace VELMOR
