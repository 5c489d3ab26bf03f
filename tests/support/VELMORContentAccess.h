#pragma once

#include "content/VELMORContent.h"

namespace VELMOR
{

/** Test access to the content component's private children and state. */
struct VELMORContentAccess
{
    VELMORContent& content;

    juce::Label& titleLabel() { return content.titleLabel; }
    HeaderIconButton& closeButton() { return content.closeButton; }
    HeaderIconButton& pinButton() { return content.pinButton; }
    HeaderIconButton& settingsButton() { return content.settingsButton; }
    juce::Label& displayLabel() { return content.displayLabel; }
    juce::Label& hintLabel() { return content.hintLabel; }
    juce::TextButton& key (size_t index) { return content.keypadButtons[index]; }
    juce::ToggleButton& previousDisplayToggle() { return content.previousDisplayToggle; }
    juce::Label& settingsTitleLabel() { return content.settingsTitleLabel; }
    juce::Slider& slider (int index)
    {
        return index == 0   ? content.ghostScaleSlider
               : index == 1 ? content.borderWidthSlider
                            : content.labelFontSizeSlider;
    }
    juce::ToggleButton& borderToggle() { return content.borderToggle; }
    juce::ToggleButton& labelToggle() { return content.labelToggle; }
    juce::ToggleButton& animationToggle() { return content.animationToggle; }
    juce::ToggleButton& darkThemeToggle() { return content.darkThemeToggle; }
    juce::TextButton& borderColorButton() { return content.borderColorButton; }
    juce::TextButton& resetBaselineButton() { return content.resetBaselineButton; }
    juce::Label& timingLabel() { return content.timingLabel; }
    juce::Label& paletteTitleLabel() { return content.paletteTitleLabel; }
    juce::TextButton& backButton() { return content.backButton; }
    juce::TextButton& swatch (size_t index) { return content.paletteButtons[index]; }
    CalculatorEngine& calculator() { return content.calculator; }
    bool dragging() const { return content.dragging; }
};

} // namespace VELMOR
