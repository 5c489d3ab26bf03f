#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace VELMOR
{

/** The keyboard focus among the controls of the face shown: Tab and
    Shift+Tab walk them round and round, and a ring marks the focused one
    while the keyboard moved the focus last (never after a click).
*/
class ContentFocus final : private juce::FocusChangeListener
{
public:
    /** The focus of the content; faceOrder gives the controls Tab visits on
        the face shown, in order (none on the ghost faces).
    */
    ContentFocus (juce::Component& content, std::function<std::vector<juce::Component*>()> faceOrder);
    ~ContentFocus() override;

    /** The control the ring is drawn around: the one of the face's order
        that holds the keyboard focus (or whose part does), while the focus
        was last moved by the keyboard; nullptr otherwise.
    */
    juce::Component* ringTarget() const;

    /** Lets the content's buttons, toggles and sliders take the focus from
        Tab, and sends the keys typed on them to keys. A click leaves the
        focus with the content (a button takes none from the mouse), so a
        later Return or Space does not press the clicked button again.
    */
    void letControlsTakeFocus (juce::KeyListener& keys);

    /** Moves the focus to the next (or previous) control of the face; an
        editable value box is opened for typing at once. False when the face
        has no control.
    */
    bool move (bool forward);

    /** A mouse button was pressed on the content: the ring goes. */
    void pointerPressed();

    /** Whether the focus was last moved by the keyboard. */
    bool isKeyboardNavigating() const noexcept { return keyboardNavigating; }

    /** Draws the ring, if any, in the content's coordinates. */
    void paintRing (juce::Graphics& g, juce::Colour colour) const;

    /** The traverser JUCE asks for the content's focus order. */
    std::unique_ptr<juce::ComponentTraverser> createTraverser() const;

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& content;
    std::function<std::vector<juce::Component*>()> faceOrder;
    bool keyboardNavigating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentFocus)
};

} // namespace VELMOR
