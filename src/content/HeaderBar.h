#pragma once

#include "content/ContentMode.h"
#include "content/ContentTheme.h"
#include "content/HeaderIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace VELMOR
{

/** The header strip of the calculator, settings and palette faces: the title
    and the "Pin", "Settings" and "Close" buttons, and the shortcuts that work
    wherever it shows. Its controls are children of the content itself.
*/
class HeaderBar final
{
public:
    /** Makes the controls and adds them to the content. */
    explicit HeaderBar (juce::Component& content);

    /** Shows the strip on the faces that have one, with the face's title and
        the "Settings" button on while the settings or the palette show.
    */
    void showFace (ContentMode face);

    /** Shows the window as pinned or not on the "Pin" button. */
    void showPinned (bool pinned);

    void layout (int width);
    void applyTheme (const ContentTheme& theme);

    /** Adds the header's controls to a face's Tab order: pin, settings, close. */
    void appendFocusOrder (std::vector<juce::Component*>& order);

    /** The shortcut keys of the header, without their Ctrl: "p" (pin), ","
        (settings), "h" (ghost now), "q" (quit). False for any other letter.
    */
    bool pressShortcut (juce::juce_wchar letter);

    /** Whether a point of the content lies on one of the header buttons,
        which take their own clicks.
    */
    static bool isOnButton (juce::Point<int> point, int width);

    /** The height of the strip that drags the window. */
    static constexpr int height = 42;

    std::function<void()> onClose;
    std::function<void()> onSettings;
    std::function<void()> onGhostNow;
    std::function<void (bool pinned)> onPinChanged;

private:
    friend struct VELMORContentAccess;

    void reportPin (bool pinned);

    juce::Label titleLabel;
    HeaderIconButton closeButton{ "Close", 3 };
    HeaderIconButton pinButton{ "Pin", 0 };
    HeaderIconButton settingsButton{ "Settings", 2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};

} // namespace VELMOR
