#pragma once

namespace juce
{
class AccessibilityHandler;
}

namespace VELMOR
{

/** One object a screen reader sees: the application (no handler) or one of
    JUCE's accessibility handlers.
*/
struct AtspiNode
{
    juce::AccessibilityHandler* handler = nullptr;

    bool isApplication() const noexcept { return handler == nullptr; }
};

} // namespace VELMOR
