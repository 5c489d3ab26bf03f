/*
 * Puts the title and the three buttons into the content and turns both clicks and shortcut letters
 * into the same callbacks. States set from code use dontSendNotification, so showing a face or a
 * pinned state does not report back as if the user had clicked. The button boxes are written out
 * twice, in layout and in isOnButton, and the two must be changed together.
 */
#include "HeaderBar.h"

#include "content/ContentAccessibilityHandler.h"

namespace VELMOR
{

HeaderBar::HeaderBar (juce::Component& content)
{
    pinButton.setClickingTogglesState (true);

    for (auto* child :
         std::initializer_list<juce::Component*>{ &titleLabel, &closeButton, &pinButton, &settingsButton })
        content.addAndMakeVisible (child);

    titleLabel.setText ("VELMOR Calculator", juce::dontSendNotification);
    ContentTheme::styleLabel (titleLabel, 15.0f, juce::Justification::centredLeft);

    // The callback is looked up at the click, so it may be set after construction; while it is
    // empty, a click does nothing.
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    settingsButton.onClick = [this]
    {
        if (onSettings)
            onSettings();
    };
    // The click has already flipped the button when this runs, so the state read here is the new
    // one.
    pinButton.onClick = [this] { reportPin (pinButton.getToggleState()); };

    pinButton.setTitle ("Pin");
    settingsButton.setTitle ("Settings");
    closeButton.setTitle ("Close");
    ContentAccessibilityHandler::publishShortcut (pinButton, "<Control>p");
    ContentAccessibilityHandler::publishShortcut (settingsButton, "<Control>comma");
    ContentAccessibilityHandler::publishShortcut (closeButton, "<Control>q");
}

void HeaderBar::showFace (ContentMode face)
{
    const bool shown =
        face == ContentMode::application || face == ContentMode::settings || face == ContentMode::palette;

    for (auto* child :
         std::initializer_list<juce::Component*>{ &titleLabel, &closeButton, &pinButton, &settingsButton })
        child->setVisible (shown);

    // Clicks do not toggle this button; its on state follows the face.
    settingsButton.setToggleState (face == ContentMode::settings || face == ContentMode::palette,
                                   juce::dontSendNotification);

    // The last title also falls to the faces that hide the strip, where it is not seen.
    const auto title = face == ContentMode::application ? "VELMOR Calculator"
                       : face == ContentMode::settings  ? "VELMOR Settings 0.2.0"
                                                        : "Border Color";
    titleLabel.setText (title, juce::dontSendNotification);
}

void HeaderBar::showPinned (bool pinned)
{
    if (pinButton.getToggleState() != pinned)
        pinButton.setToggleState (pinned, juce::dontSendNotification);
}

void HeaderBar::layout (int width)
{
    // From a width of 239 the title ends 12 pixels before the pin button: at 300 it runs from 16
    // to 158 and the button starts at 170. Below that it stays 80 wide.
    titleLabel.setBounds (16, 5, width >= 239 ? width - 158 : 80, 32);
    pinButton.setBounds (width - 130, 6, 34, 30);
    settingsButton.setBounds (width - 88, 6, 34, 30);
    closeButton.setBounds (width - 46, 6, 34, 30);
}

void HeaderBar::applyTheme (const ContentTheme& theme)
{
    titleLabel.setColour (juce::Label::textColourId, theme.text());

    for (auto* button : { &closeButton, &pinButton, &settingsButton })
        theme.colourButton (*button);

    // Set after colourButton, so that this is the colour that stands.
    if (! theme.isHighContrast())
        closeButton.setColour (juce::TextButton::buttonOnColourId, ContentTheme::closeButtonOnColour);
}

void HeaderBar::appendFocusOrder (std::vector<juce::Component*>& order)
{
    for (auto* control : std::initializer_list<juce::Component*>{ &pinButton, &settingsButton, &closeButton })
        order.push_back (control);
}

// Upper and lower case count alike. A known letter gives true even when its callback is empty, so
// it still counts as handled.
bool HeaderBar::pressShortcut (juce::juce_wchar letter)
{
    switch (juce::CharacterFunctions::toLowerCase (letter))
    {
        case 'p':
        {
            // No click takes place here, so the flip and the report are both done by hand; with
            // the notification off, the change is reported once.
            const bool pinned = ! pinButton.getToggleState();
            pinButton.setToggleState (pinned, juce::dontSendNotification);
            reportPin (pinned);
            return true;
        }

        case ',':
            if (onSettings)
                onSettings();
            return true;

        case 'h':
            if (onGhostNow)
                onGhostNow();
            return true;

        case 'q':
            if (onClose)
                onClose();
            return true;

        default:
            return false;
    }
}

void HeaderBar::reportPin (bool pinned)
{
    if (onPinChanged)
        onPinChanged (pinned);
}

// Left and top edges belong to a button, right and bottom edges do not. At a width of 300 the
// buttons cover x from 170 to 203, 212 to 245 and 254 to 287, and a point at 207 lies in a gap.
bool HeaderBar::isOnButton (juce::Point<int> p, int width)
{
    return p.y >= 6 && p.y < 36 &&
           ((p.x >= width - 130 && p.x < width - 96) || (p.x >= width - 88 && p.x < width - 54) ||
            (p.x >= width - 46 && p.x < width - 12));
}

} // namespace VELMOR
