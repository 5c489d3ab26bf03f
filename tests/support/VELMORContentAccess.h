/*
 * Gives tests direct references to the widgets and state inside a content component, so that they
 * can read and operate the real objects instead of copies. It holds nothing but a reference to the
 * content, so the content has to outlive it and whatever was obtained through it.
 */
#pragma once

#include "content/VELMORContent.h"

namespace VELMOR
{

/** Test access to the content component's private children and state. */
struct VELMORContentAccess
{
    VELMORContent& content;

    juce::Label& titleLabel() { return content.header.titleLabel; }
    HeaderIconButton& closeButton() { return content.header.closeButton; }
    HeaderIconButton& pinButton() { return content.header.pinButton; }
    HeaderIconButton& settingsButton() { return content.header.settingsButton; }
    juce::Label& displayLabel() { return content.calculatorFace.displayLabel; }
    juce::Label& hintLabel() { return content.calculatorFace.hintLabel; }
    // The index goes to the container as it is; the caller keeps it in range.
    juce::TextButton& key (size_t index) { return content.calculatorFace.keys[index]; }
    juce::ToggleButton& previousDisplayToggle() { return content.calculatorFace.previousDisplayToggle; }
    // The header, the settings face and the palette face each have a titleLabel of their own,
    // hence the longer names here.
    juce::Label& settingsTitleLabel() { return content.settingsFace.titleLabel; }
    // A negative index would turn into a huge one in this cast.
    juce::Slider& slider (int index) { return content.settingsFace.sliders[(size_t) index]; }
    juce::ToggleButton& borderToggle() { return content.settingsFace.borderToggle; }
    juce::ToggleButton& labelToggle() { return content.settingsFace.labelToggle; }
    juce::ToggleButton& animationToggle() { return content.settingsFace.animationToggle; }
    juce::ToggleButton& darkThemeToggle() { return content.settingsFace.darkThemeToggle; }
    juce::TextButton& borderColorButton() { return content.settingsFace.borderColorButton; }
    juce::TextButton& resetBaselineButton() { return content.settingsFace.resetBaselineButton; }
    juce::Label& timingLabel() { return content.settingsFace.timingLabel; }
    juce::Label& paletteTitleLabel() { return content.paletteFace.titleLabel; }
    juce::TextButton& backButton() { return content.paletteFace.backButton; }
    juce::TextButton& swatch (size_t index) { return content.paletteFace.swatches[index]; }
    CalculatorEngine& calculator() { return content.calculator; }
    // Returned by value, so a test has to ask again after each mouse event.
    bool dragging() const { return content.dragging; }
};

} // namespace VELMOR
