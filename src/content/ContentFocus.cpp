/*
 * Moves the keyboard focus round the controls of the current face and draws a ring where it lands.
 * The order is fetched from a callback at each step, so a change of face needs no notice here.
 * move turns the ring on and pointerPressed turns it off, while ringTarget works out from the real
 * focus which control gets it. Focus changes from elsewhere arrive through the desktop listener
 * and only cause a repaint.
 */
#include "ContentFocus.h"

#include <algorithm>

namespace VELMOR
{
namespace
{

/** Walks the face's order round and round; from the content itself (or a
    part of none of its controls) Tab goes to the first control and
    Shift+Tab to the last.
*/
struct FaceTraverser final : public juce::ComponentTraverser
{
    explicit FaceTraverser (std::function<std::vector<juce::Component*>()> orderOfFace)
        : faceOrder (std::move (orderOfFace))
    {
    }

    juce::Component* getDefaultComponent (juce::Component*) override { return step (nullptr, true); }
    juce::Component* getNextComponent (juce::Component* current) override { return step (current, true); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, false); }

    std::vector<juce::Component*> getAllComponents (juce::Component*) override { return faceOrder(); }

    // Finds the control that is, or contains, current and returns its neighbour. A null current
    // matches nothing, which gives the first control going forward and the last going back; an
    // empty order gives nullptr.
    juce::Component* step (juce::Component* current, bool forward) const
    {
        const auto order = faceOrder();

        if (order.empty())
            return nullptr;

        const auto at =
            std::find_if (order.begin(), order.end(),
                          [current] (juce::Component* control)
                          { return current != nullptr && (control == current || control->isParentOf (current)); });

        if (at == order.end())
            return forward ? order.front() : order.back();

        const auto index = (size_t) std::distance (order.begin(), at);
        // With five controls, forward from 4 gives 5 % 5 = 0 and back from 0 gives (0 + 5 - 1) % 5
        // = 4. Adding the size first keeps the unsigned index from wrapping below zero.
        return order[forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size()];
    }

    std::function<std::vector<juce::Component*>()> faceOrder;
};

} // namespace

ContentFocus::ContentFocus (juce::Component& owner, std::function<std::vector<juce::Component*>()> order)
    : content (owner)
    , faceOrder (std::move (order))
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ContentFocus::~ContentFocus()
{
    // The desktop holds a plain pointer to this listener, so it must be withdrawn before the
    // object goes.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

juce::Component* ContentFocus::ringTarget() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (! keyboardNavigating || focused == nullptr)
        return nullptr;

    // The focus may sit in a part of a control, such as the editor inside a value box; the ring
    // then goes round the whole control.
    for (auto* control : faceOrder())
        if (control == focused || control->isParentOf (focused))
            return control;

    return nullptr;
}

void ContentFocus::letControlsTakeFocus (juce::KeyListener& keys)
{
    // Covers just the direct children present at the time of the call, so the controls must have
    // been added before it. The listener is held by pointer and has to outlive its use by them.
    for (auto* child : content.getChildren())
    {
        const bool isButton = dynamic_cast<juce::Button*> (child) != nullptr;

        if (isButton || dynamic_cast<juce::Slider*> (child) != nullptr)
        {
            child->setWantsKeyboardFocus (true);
            child->setMouseClickGrabsKeyboardFocus (! isButton);
            child->addKeyListener (&keys);
        }
    }
}

bool ContentFocus::move (bool forward)
{
    // The focus is moved here rather than by JUCE, whose fallback asks the
    // focused component's traverser: a value box's editor would answer with
    // the label's own order.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // A focus outside the content, or on the content itself, is passed as nullptr, so the walk
    // starts at an end of the order.
    auto* next = FaceTraverser (faceOrder).step (content.isParentOf (focused) ? focused : nullptr, forward);

    if (next == nullptr)
        return false;

    keyboardNavigating = true;

    // A value box is typed into at once, as a text field reached by Tab.
    if (auto* box = dynamic_cast<juce::Label*> (next); box != nullptr && box->isEditable())
        box->showEditor();
    else
        next->grabKeyboardFocus();

    content.repaint();
    return true;
}

void ContentFocus::pointerPressed()
{
    // The exchange clears the flag and returns its old value, so a click repaints only if the ring
    // could have been showing.
    if (std::exchange (keyboardNavigating, false))
        content.repaint();
}

void ContentFocus::paintRing (juce::Graphics& g, juce::Colour colour) const
{
    auto* target = ringTarget();

    if (target == nullptr)
        return;

    g.setColour (colour);
    // The target's bounds are relative to its own parent, which need not be the content, hence the
    // conversion. The ring lies 3 pixels outside the control.
    g.drawRoundedRectangle (
        content.getLocalArea (target->getParentComponent(), target->getBounds()).toFloat().expanded (3.0f), 6.0f, 2.0f);
}

std::unique_ptr<juce::ComponentTraverser> ContentFocus::createTraverser() const
{
    return std::make_unique<FaceTraverser> (faceOrder);
}

void ContentFocus::globalFocusChanged (juce::Component*)
{
    // The ring has to leave the old control and appear on the new one; without keyboard navigation
    // there is none to move.
    if (keyboardNavigating)
        content.repaint();
}

} // namespace VELMOR
