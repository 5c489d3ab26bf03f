/*
 * Paints header buttons into small images and compares single pixels with the expected tile and
 * icon colours. A table of shapes lists, for three icon kinds, pixels that must carry the icon
 * colour and pixels that must show bare tile; one checker applies it to an image. The same table
 * serves standalone buttons with test colours and the real buttons inside the content, so a change
 * to an icon's geometry or to the button size means updating the probes.
 */
#include "VELMORContentAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VELMOR
{
namespace
{

// A header button is 34 x 30 pixels; its icon is centred on (17, 15).
constexpr int buttonWidth = 34;
constexpr int buttonHeight = 30;

/** A pixel of the icon that a stroke covers completely. */
struct Probe
{
    const char* stroke;
    juce::Point<int> pixel;
};

// Turns polar coordinates around the icon's centre into the pixel containing that point. Since y
// grows downwards, positive angles run clockwise from the right: radius 8.5 at 0 degrees is the
// point (25.5, 15), hence pixel (25, 15).
juce::Point<int> pixelAt (float radius, float degrees)
{
    const auto angle = juce::degreesToRadians (degrees);
    return { (int) std::floor (17.0f + radius * std::cos (angle)),
             (int) std::floor (15.0f + radius * std::sin (angle)) };
}

/** Pixels wholly inside one stroke of each icon (each stroke has probes no
    other stroke reaches), and pixels no stroke touches.
*/
struct IconShape
{
    // Passed to the HeaderIconButton constructor to choose the icon, and used as the lookup key by
    // shapeOf.
    int kind;
    const char* name;
    std::vector<Probe> strokes;
    std::vector<juce::Point<int>> holes;
};

std::vector<IconShape> iconShapes()
{
    // Every line is probed on both sides of the crossing, about 3.5 pixels out in x and y, so
    // neither line can be missing or cut short unnoticed. The holes above and below the centre
    // catch strokes that are too thick, the others a cross that is too large.
    const IconShape cross{ 3,
                           "cross",
                           { { "falling line", { 13, 11 } },
                             { "falling line", { 20, 18 } },
                             { "rising line", { 20, 11 } },
                             { "rising line", { 13, 18 } } },
                           { { 17, 9 }, { 17, 20 }, { 8, 6 }, { 26, 24 }, { 3, 15 } } };

    IconShape gear{ 2, "gear", { { "hub", { 16, 14 } }, { "hub", { 17, 15 } } }, {} };
    // Spokes sit at multiples of 45 degrees and the ring is probed halfway between them, where no
    // spoke can stand in for it. On those same in-between angles, radius 4.5 must be empty between
    // hub and ring, and radius 9.5 must be empty outside the ring. The loop adds 16 stroke probes
    // and 16 holes.
    for (int spoke = 0; spoke < 8; ++spoke)
    {
        gear.strokes.push_back ({ "spoke", pixelAt (8.5f, 45.0f * (float) spoke) });
        gear.strokes.push_back ({ "ring", pixelAt (7.0f, 22.5f + 45.0f * (float) spoke) });
        gear.holes.push_back (pixelAt (4.5f, 22.5f + 45.0f * (float) spoke));
        gear.holes.push_back (pixelAt (9.5f, 22.5f + 45.0f * (float) spoke));
    }

    // The hole at (17, 11) lies between the two body sides, so a filled body fails; the one at
    // (17, 27) limits the needle's length.
    const IconShape pin{ 0,
                         "pin",
                         { { "head", { 17, 7 } },
                           { "head", { 20, 8 } },
                           { "body, left side", { 13, 12 } },
                           { "body, right side", { 20, 12 } },
                           { "body, bottom", { 17, 14 } },
                           { "collar", { 12, 16 } },
                           { "collar", { 22, 16 } },
                           { "needle", { 17, 21 } },
                           { "needle", { 16, 23 } } },
                         { { 17, 11 }, { 12, 21 }, { 17, 27 }, { 3, 15 } } };

    return { cross, gear, pin };
}

// Returns the largest difference in any one channel, alpha included, so errors in several channels
// do not add up. Colours differing by 2 in red and 3 in blue are 3 apart.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (
        std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
        std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

/** Checks the tile and every stroke of an icon painted into an image. */
void expectIcon (const juce::Image& image, const IconShape& shape, juce::Colour tile, juce::Colour icon)
{
    // Leaves room for rounding when colours are blended, yet stays far below the gap between the
    // tile and icon colours used here.
    constexpr int tolerance = 3;

    EXPECT_LE (channelDistance (image.getPixelAt (3, 15), tile), tolerance)
        << "tile " << image.getPixelAt (3, 15).toDisplayString (true) << ", expected " << tile.toDisplayString (true);
    // Needs an image that starts transparent, because an untouched corner keeps its initial alpha.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the tile's corners are rounded";

    for (const auto& probe : shape.strokes)
        EXPECT_LE (channelDistance (image.getPixelAt (probe.pixel.x, probe.pixel.y), icon), tolerance)
            << shape.name << ", " << probe.stroke << " at " << probe.pixel.toString() << " is "
            << image.getPixelAt (probe.pixel.x, probe.pixel.y).toDisplayString (true) << ", expected "
            << icon.toDisplayString (true);

    for (const auto& hole : shape.holes)
        EXPECT_LE (channelDistance (image.getPixelAt (hole.x, hole.y), tile), tolerance)
            << shape.name << ": nothing but the tile at " << hole.toString();
}

// Calls paintButton directly, so hover and press are plain arguments and need no mouse events. The
// toggle state and the colours still come from the button itself. The image is cleared to
// transparent first, and its size is fixed whatever the button's own size.
juce::Image paintedButton (HeaderIconButton& button, bool highlighted, bool down)
{
    juce::Image image (juce::Image::ARGB, buttonWidth, buttonHeight, true);
    juce::Graphics g (image);
    button.paintButton (g, highlighted, down);
    return image;
}

const juce::Colour tileOff{ 0xFF203040u };
const juce::Colour tileOn{ 0xFF3080C0u };
const juce::Colour iconOff{ 0xFFF0F0F0u };
const juce::Colour iconOn{ 0xFFFFD000u };

TEST (HeaderIconButton, DrawsEachIconInTheColoursOfItsState)
{
    struct State
    {
        const char* name;
        bool toggled, highlighted, down;
        juce::Colour tile, icon;
    };

    // Being pressed looks the same as being toggled, even with the toggle off. Hover changes the
    // tile only while the button is off: the red channel of tileOff goes from 32 to about 50, well
    // outside the tolerance.
    const State states[]{
        { "off", false, false, false, tileOff, iconOff },
        { "hover", false, true, false, tileOff.contrasting (0.08f), iconOff },
        { "toggled", true, false, false, tileOn, iconOn },
        { "toggled, hover", true, true, false, tileOn, iconOn },
        { "pressed", false, true, true, tileOn, iconOn },
    };

    for (const auto& shape : iconShapes())
    {
        HeaderIconButton button ("Button", shape.kind);
        button.setSize (buttonWidth, buttonHeight);
        button.setColour (juce::TextButton::buttonColourId, tileOff);
        button.setColour (juce::TextButton::buttonOnColourId, tileOn);
        button.setColour (juce::TextButton::textColourOffId, iconOff);
        button.setColour (juce::TextButton::textColourOnId, iconOn);

        for (const auto& state : states)
        {
            SCOPED_TRACE (juce::String (shape.name) + ", " + state.name);
            // One button passes through all the states, so the toggle is set each time, without
            // notifying listeners.
            button.setToggleState (state.toggled, juce::dontSendNotification);
            expectIcon (paintedButton (button, state.highlighted, state.down), shape, state.tile, state.icon);
        }
    }
}

TEST (HeaderIconButton, UnknownKindsDrawTheGear)
{
    HeaderIconButton gear ("Gear", 2);
    HeaderIconButton seven ("Seven", 7);

    for (auto* button : { &gear, &seven })
    {
        button->setSize (buttonWidth, buttonHeight);
        button->setColour (juce::TextButton::buttonColourId, tileOff);
        button->setColour (juce::TextButton::textColourOffId, iconOff);
    }

    const auto expected = paintedButton (gear, false, false);
    const auto drawn = paintedButton (seven, false, false);

    // Stops at the first differing pixel, as a wrong icon could otherwise report up to 34 x 30 =
    // 1020 failures.
    for (int y = 0; y < buttonHeight; ++y)
        for (int x = 0; x < buttonWidth; ++x)
            ASSERT_EQ (drawn.getPixelAt (x, y), expected.getPixelAt (x, y)) << "at " << x << ", " << y;
}

TEST (HeaderIconButton, NarrowerThanOnePixelStillPaints)
{
    HeaderIconButton button ("Close", 3);
    button.setSize (0, buttonHeight);
    button.setColour (juce::TextButton::textColourOffId, iconOff);

    // The tile has no width left; the cross is still drawn around x = 0.
    const auto image = paintedButton (button, false, false);
    // With a width of 0 the icon's centre moves from x = 17 to x = 0, so the cross probe at (20,
    // 18) lands on (3, 18). The image keeps its full width and can receive it.
    EXPECT_GT (image.getPixelAt (3, 18).getAlpha(), 200);
}

/** The content's own header buttons, snapshotted as they show in each theme. */
TEST (HeaderIconButton, ContentHeaderButtonsFollowTheTheme)
{
    const auto shapes = iconShapes();
    // The search result is used without a check for the end, so kind must be one of those in the
    // table: 0, 2 or 3.
    const auto shapeOf = [&shapes] (int kind)
    { return *std::find_if (shapes.begin(), shapes.end(), [kind] (const auto& s) { return s.kind == kind; }); };

    struct Theme
    {
        bool dark;
        juce::Colour base, panel, text;
    };

    // Both base colours are slightly transparent (alpha 0xE6), which lets the test tell whether a
    // button uses them as given or made opaque.
    for (const auto& theme :
         { Theme{ true, juce::Colour (0xE659C7FFu), juce::Colour (0xFF292929u), juce::Colours::white },
           Theme{ false, juce::Colour (0xE6FF4040u), juce::Colour (0xFFE7E8EAu), juce::Colours::black } })
    {
        SCOPED_TRACE (theme.dark ? "dark" : "light");
        VELMORContent content;
        content.setSize (420, 620);
        VELMORContentAccess in{ content };

        Settings s;
        s.darkTheme = theme.dark;
        s.baseColour = theme.base;
        content.setMode (ContentMode::application, s);

        // A snapshot shows the button in its present state, while paintedButton forces hover or
        // press; both are needed below.
        const auto snapshot = [] (HeaderIconButton& b) { return b.createComponentSnapshot (b.getLocalBounds()); };
        const auto opaqueBase = theme.base.withAlpha ((juce::uint8) 0xFF);

        {
            SCOPED_TRACE ("off");
            expectIcon (snapshot (in.pinButton()), shapeOf (0), theme.panel, theme.text);
            expectIcon (snapshot (in.settingsButton()), shapeOf (2), theme.panel, theme.text);
            expectIcon (snapshot (in.closeButton()), shapeOf (3), theme.panel, theme.text);
        }
        {
            SCOPED_TRACE ("hover");
            const auto hover = theme.panel.contrasting (0.08f);
            expectIcon (paintedButton (in.pinButton(), true, false), shapeOf (0), hover, theme.text);
            expectIcon (paintedButton (in.settingsButton(), true, false), shapeOf (2), hover, theme.text);
            expectIcon (paintedButton (in.closeButton(), true, false), shapeOf (3), hover, theme.text);
        }
        {
            SCOPED_TRACE ("toggled or pressed");
            // Pinning toggles the pin button, and the settings face toggles the settings button.
            // Both then take the opaque base colour, and hovering over the pin no longer changes
            // its tile.
            s.pinned = true;
            content.setMode (ContentMode::settings, s);
            expectIcon (snapshot (in.pinButton()), shapeOf (0), opaqueBase, theme.text);
            expectIcon (paintedButton (in.pinButton(), true, false), shapeOf (0), opaqueBase, theme.text);
            expectIcon (snapshot (in.settingsButton()), shapeOf (2), opaqueBase, theme.text);
            // The close button is tested pressed rather than toggled, and its tile is a fixed red
            // in both themes instead of the base colour.
            expectIcon (paintedButton (in.closeButton(), true, true), shapeOf (3), juce::Colour (0xFFE14A55u),
                        theme.text);
        }
    }
}

} // namespace
} // namespace VELMOR
