/*
 * Checks the painting of the content pixel by pixel, and the colours it hands to its child
 * controls. The fixture's show() sets size, mode and settings and returns a snapshot, whose pixels
 * are compared with colours computed from the theme tables, within a small tolerance where edges
 * are blended. Where a picture cannot tell whether an image was drawn, a counting renderer is
 * passed to paint() instead. The last test paints nothing: it reads the colours of the child
 * controls through the access object that wraps the same content.
 */
#include "VELMORContentAccess.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

// The largest difference in any single channel, alpha included, so one channel that is far off is
// not averaged away by three that match.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (
        std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
        std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

::testing::AssertionResult colourNear (juce::Colour seen, juce::Colour expected, int tolerance = 2)
{
    if (channelDistance (seen, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "seen " << seen.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

/** colour drawn with the given pixel coverage over an opaque colour. */
juce::Colour blended (juce::Colour under, juce::Colour colour, float coverage)
{
    // Antialiasing scales the alpha by the covered part of the pixel. Alpha 0xA6 (166) at half
    // coverage is drawn with about 83, roughly a third of the colour.
    return under.overlaidWith (colour.withMultipliedAlpha (coverage));
}

juce::Colour withAlpha (juce::Colour colour, int alpha)
{
    return colour.withAlpha ((juce::uint8) alpha);
}

/** Counts the images drawn through it, drawing them as usual. */
class ImageCountingRenderer final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    // Counts first and then passes the call on, so the picture is the same as with the plain
    // software renderer.
    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        ++imagesDrawn;
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
    }

    int imagesDrawn = 0;
};

class ContentPainting : public ::testing::Test
{
protected:
    juce::Image show (ContentMode mode, const Settings& settings, int width, int height)
    {
        content.setSize (width, height);
        content.setMode (mode, settings);
        return snapshot();
    }

    juce::Image snapshot() { return content.createComponentSnapshot (content.getLocalBounds()); }

    VELMORContent content;
    // Has to be declared after the content: members are initialised in the order of their
    // declaration, and this one is given the content.
    VELMORContentAccess inspect{ content };
};

// A user theme (dark or light, and a base colour) together with the colours it has to produce. The
// base is translucent in both cases, while the four others are opaque and can be compared without
// blending.
struct ThemeCase
{
    const char* name;
    bool dark;
    juce::Colour base, panel, display, separator, text;
};

const ThemeCase themeCases[]{
    { "dark, sky blue", true, juce::Colour (0xE659C7FFu), juce::Colour (0xFF292929u), juce::Colour (0xFF0D0F14u),
      juce::Colour (0xFF494949u), juce::Colours::white },
    { "light, red", false, juce::Colour (0xE6FF4040u), juce::Colour (0xFFE7E8EAu), juce::Colours::white,
      juce::Colour (0xFFD5D8DCu), juce::Colours::black },
};

Settings themeSettings (const ThemeCase& theme)
{
    Settings s;
    s.darkTheme = theme.dark;
    s.baseColour = theme.base;
    return s;
}

TEST_F (ContentPainting, CalculatorFacePaintsPanelHeaderLineAndDisplayInTheThemeColours)
{
    for (const auto& theme : themeCases)
    {
        SCOPED_TRACE (theme.name);
        // The sample points below are tied to this size of 420 x 620 and have to be worked out
        // again if the layout changes.
        const auto image = show (ContentMode::application, themeSettings (theme), 420, 620);
        const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y); };

        // A tolerance of 0 is possible here because these pixels lie inside filled areas, away
        // from any blended edge.
        EXPECT_TRUE (colourNear (at (10, 300), theme.panel, 0)) << "panel fill";
        EXPECT_TRUE (colourNear (at (410, 20), theme.panel, 0)) << "panel fill in the header";
        EXPECT_TRUE (colourNear (at (100, 41), theme.separator, 0)) << "header separator";
        EXPECT_TRUE (colourNear (at (100, 40), theme.panel, 0)) << "the separator is one pixel high";
        EXPECT_TRUE (colourNear (at (100, 42), theme.panel, 0)) << "the separator is one pixel high";
        EXPECT_TRUE (colourNear (at (30, 97), theme.display, 0)) << "display fill";

        // The 1-pixel outlines are centred on a pixel edge: each of the two
        // pixels beside it gets half of the stroke.
        const auto panelOutline = withAlpha (theme.base, 0xA6);
        // Worked through for the dark theme's red channel: the panel has 41 and the base 89, and
        // an alpha of about 83 gives 41 + 48 * 83 / 255, which is about 57.
        EXPECT_TRUE (colourNear (at (0, 300), blended (theme.panel, panelOutline, 0.5f), 3)) << "panel outline";
        EXPECT_TRUE (colourNear (at (1, 300), blended (theme.panel, panelOutline, 0.5f), 3)) << "panel outline";
        EXPECT_TRUE (colourNear (at (2, 300), theme.panel, 0));

        const auto displayOutline = withAlpha (theme.base, 0x47);
        // The left edge of the display lies between x = 19 and x = 20. The outer pixel is
        // therefore blended with the panel and the inner one with the display fill.
        EXPECT_TRUE (colourNear (at (19, 97), blended (theme.panel, displayOutline, 0.5f), 3)) << "display outline";
        EXPECT_TRUE (colourNear (at (20, 97), blended (theme.display, displayOutline, 0.5f), 3)) << "display outline";
        // The row just above the display's top edge, so this half of the stroke lies on the panel.
        EXPECT_TRUE (colourNear (at (210, 56), blended (theme.panel, displayOutline, 0.5f), 3)) << "display outline";
    }
}

TEST_F (ContentPainting, SettingsFaceWritesEachSliderNameLeftOfItsSlider)
{
    for (const auto& theme : themeCases)
    {
        SCOPED_TRACE (theme.name);
        const auto image = show (ContentMode::settings, themeSettings (theme), 420, 620);

        for (int n = 0; n < 3; ++n)
        {
            const auto slider = inspect.slider (n).getBounds();
            SCOPED_TRACE (inspect.slider (n).getName());

            // The name is drawn into the 150 pixels ending 10 left of the
            // slider, right-aligned; nothing else paints there.
            int inkPixels = 0, rightmostInk = -1, closestToText = 255;
            // Scans 170 pixels to the left of the slider, 10 more than the name's area reaches, so
            // that the full width of the name is covered.
            for (int y = slider.getY(); y < slider.getBottom(); ++y)
                for (int x = slider.getX() - 170; x < slider.getX(); ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    // The threshold of 40 leaves out the faintest edge pixels of the glyphs, which
                    // would make the position of the last ink uncertain.
                    if (channelDistance (pixel, theme.panel) > 40)
                    {
                        ++inkPixels;
                        rightmostInk = juce::jmax (rightmostInk, x);
                        // Antialiased glyphs contain many mixed colours. It is enough that one
                        // pixel comes close to the pure text colour.
                        closestToText = juce::jmin (closestToText, channelDistance (pixel, theme.text));
                    }
                }

            EXPECT_GT (inkPixels, 30);
            EXPECT_LE (closestToText, 8) << "drawn in the theme's text colour";
            // Together with the next check this puts the last ink into one of four columns, 14 to
            // 11 pixels left of the slider. The small slack allows for the blank space beside the
            // last glyph.
            EXPECT_GE (rightmostInk, slider.getX() - 14) << "right-aligned";
            EXPECT_LT (rightmostInk, slider.getX() - 10) << "ends 10 pixels left of the slider";
        }
    }
}

TEST_F (ContentPainting, GhostFrameOfFivePixelsLiesWhollyInsideAlongTheEdge)
{
    Settings s;
    s.borderWidth = 5.0;
    // The label is off so that nothing but the hit fill is left inside the frame.
    s.labelEnabled = false;
    const auto image = show (ContentMode::ghost, s, 40, 30);
    const auto frame = s.baseColour; // alpha 0xE6: drawn at the base colour's own alpha

    // The outline is drawn on (2.5, 2.5, 35, 25) with a 5-pixel stroke: the
    // pixels 0 to 4 from each edge are frame, the sixth is inside.
    for (int i = 0; i < 5; ++i)
    {
        // The same step is taken from all four sides: in a width of 40 the last column is 39, so
        // the mirror of column i is 39 - i, and for the height of 30 it is 29 - i.
        SCOPED_TRACE (i);
        EXPECT_TRUE (colourNear (image.getPixelAt (i, 15), frame, 3)) << "left edge";
        EXPECT_TRUE (colourNear (image.getPixelAt (39 - i, 15), frame, 3)) << "right edge";
        EXPECT_TRUE (colourNear (image.getPixelAt (20, i), frame, 3)) << "top edge";
        EXPECT_TRUE (colourNear (image.getPixelAt (20, 29 - i), frame, 3)) << "bottom edge";
    }

    // Inside the frame only the ghost's hit fill: the base colour at alpha 2.
    for (const auto p : { juce::Point<int> (5, 15), juce::Point<int> (34, 15), juce::Point<int> (20, 5),
                          juce::Point<int> (20, 24), juce::Point<int> (20, 15) })
        EXPECT_NEAR (image.getPixelAt (p.x, p.y).getAlpha(), 2, 1) << "hit fill at " << p.toString();

    // The corner pixel has alpha 0, so the hit fill has to follow the rounding just as the frame
    // does.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
}

TEST_F (ContentPainting, TransitionFrameAlphaFollowsItsMultiplierUpToOpaque)
{
    struct Case
    {
        float multiplier;
        int alpha;
    };

    // The multiplier scales the alpha of the default base colour, 0xE6 (230): half of it is 115
    // (0x73), and twice would be 460, which is capped at 255.
    for (const auto c : { Case{ 0.5f, 0x73 }, Case{ 1.0f, 0xE6 }, Case{ 2.0f, 0xFF } })
    {
        SCOPED_TRACE (c.multiplier);
        // The look has no image, so the transition shows its frame and nothing else.
        GhostLook look;
        look.frameAlpha = c.multiplier;
        content.setGhostLook (look);
        const auto image = show (ContentMode::transition, Settings{}, 40, 30);
        const auto frame = withAlpha (juce::Colour (0xFF59C7FFu), c.alpha);

        // A 2-pixel frame: the two outermost pixels of each edge.
        for (const auto p : { juce::Point<int> (0, 15), juce::Point<int> (1, 15), juce::Point<int> (38, 15),
                              juce::Point<int> (20, 1), juce::Point<int> (20, 29) })
            EXPECT_TRUE (colourNear (image.getPixelAt (p.x, p.y), frame, 3)) << "frame at " << p.toString();

        // Column 2 is the first one inside the 2-pixel frame, so a wider frame would fail here as
        // well.
        EXPECT_EQ (image.getPixelAt (2, 15).getAlpha(), 0) << "no hit fill during a transition";
        EXPECT_EQ (image.getPixelAt (20, 15).getAlpha(), 0) << "no label during a transition";
    }
}

TEST_F (ContentPainting, SnapshotIsStretchedOverTheTransitionAtItsAlphaAndSkippedAtOneThousandth)
{
    // A 2 x 2 snapshot: red left column, blue right column.
    juce::Image picture (juce::Image::ARGB, 2, 2, true);
    // Two clearly different columns show that the picture is stretched to the full width and
    // neither tiled nor drawn in a corner.
    for (int y = 0; y < 2; ++y)
    {
        picture.setPixelAt (0, y, juce::Colours::red);
        picture.setPixelAt (1, y, juce::Colours::blue);
    }

    Settings s;
    s.borderEnabled = true;
    content.setSize (40, 30);
    GhostLook look;
    look.image = picture;
    look.imageAlpha = 0.5f;
    content.setGhostLook (look);
    content.setMode (ContentMode::transition, s);

    const auto image = snapshot();
    // Each column is stretched to 20 pixels and the two meet at x = 20. Both sample points keep
    // away from that seam, where scaling may mix the colours, and from the frame at the edge. Half
    // of 255 is 127.5, hence 0x80 with some tolerance.
    EXPECT_TRUE (colourNear (image.getPixelAt (6, 15), withAlpha (juce::Colours::red, 0x80), 3)) << "left half";
    EXPECT_TRUE (colourNear (image.getPixelAt (33, 15), withAlpha (juce::Colours::blue, 0x80), 3)) << "right half";
    EXPECT_TRUE (colourNear (image.getPixelAt (6, 25), withAlpha (juce::Colours::red, 0x80), 3)) << "bottom left";

    struct Case
    {
        float alpha;
        bool valid;
        int drawn;
    };

    // The limit itself is not drawn: 0.001 is skipped and 0.0011 is drawn. A missing image is
    // skipped even at full alpha.
    for (const auto c :
         { Case{ 0.001f, true, 0 }, Case{ 0.0011f, true, 1 }, Case{ 1.0f, false, 0 }, Case{ 0.0f, true, 0 } })
    {
        look.image = c.valid ? picture : juce::Image();
        look.imageAlpha = c.alpha;
        content.setGhostLook (look);

        // The ghost has to follow the same rule as the transition, so each case runs in both
        // modes.
        for (const auto mode : { ContentMode::transition, ContentMode::ghost })
        {
            content.setMode (mode, s);
            juce::Image target (juce::Image::ARGB, 40, 30, true);
            // A new renderer for each mode starts counting at 0. It must exist before the graphics
            // object below, which only refers to it.
            ImageCountingRenderer renderer (target);
            juce::Graphics g (renderer);
            // Painting directly keeps the children out of the count. A picture at alpha 0.0011
            // would leave no visible trace, so counting the calls is what tells the two sides of
            // the limit apart.
            content.paint (g);
            EXPECT_EQ (renderer.imagesDrawn, c.drawn)
                << "alpha " << c.alpha << (c.valid ? "" : ", no image") << ", mode " << (int) mode;
        }
    }
}

TEST_F (ContentPainting, GhostLabelIsDrawnInTheBaseColourOnlyOnTheGhost)
{
    Settings s;
    // With the frame off, each painted pixel belongs to the label or to its hit fill.
    s.borderEnabled = false;
    s.labelEnabled = true;
    s.labelFontSize = 20.0;
    s.baseColour = juce::Colour (0xE6FF4040u);

    const auto ghost = show (ContentMode::ghost, s, 160, 80);
    const auto box = content.ghostLabelHitBounds();
    // With an empty box the loop would treat every pixel as outside, and the checks of the fill
    // would never run.
    ASSERT_FALSE (box.isEmpty());

    int solid = 0, maxAlpha = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const auto pixel = ghost.getPixelAt (x, y);
            // The outer 3 pixels of the box are neither required to be painted nor to be empty.
            // Only the smaller box has to take the hit fill throughout.
            const auto inBox = box.reduced (3).contains (x, y);

            if (! box.contains (x, y))
            {
                ASSERT_EQ (pixel.getAlpha(), 0) << "outside the label box at " << x << ", " << y;
            }
            else if (inBox)
            {
                ASSERT_GE (pixel.getAlpha(), 1) << "the label box takes the hit fill at " << x << ", " << y;
            }

            maxAlpha = juce::jmax (maxAlpha, (int) pixel.getAlpha());
            // Picks the pixels that a glyph covers almost completely: full coverage gives 0xE6
            // (230), and 0xE0 is 224. Pixels at the edge of a glyph are fainter and are left out.
            if (pixel.getAlpha() >= 0xE0)
            {
                ++solid;
                // The alpha is set to the expected value before the comparison, since it may be up
                // to 6 lower here while the tolerance is 3. What is compared is the colour.
                ASSERT_TRUE (colourNear (pixel.withAlpha ((juce::uint8) 0xE6), s.baseColour, 3))
                    << "label text at " << x << ", " << y;
            }
        }

    EXPECT_GT (solid, 40) << "the label's glyphs";
    // The hit fill below the text adds a fraction to the alpha, and rounding may add more, hence
    // the 1.
    EXPECT_LE (maxAlpha, 0xE6 + 1) << "the label keeps the base colour's own alpha";

    // With the frame off, no picture and no label, a transition has nothing to paint, so the whole
    // image has to stay transparent.
    const auto transition = show (ContentMode::transition, s, 160, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ (transition.getPixelAt (x, y).getAlpha(), 0)
                << "no label during a transition, " << x << ", " << y;
}

TEST_F (ContentPainting, ThemeColoursOfTheChildren)
{
    // Adds the colours of the child controls to a theme. The three last ones are the fills of a
    // key in its on state, one for each kind of key.
    struct ChildTheme
    {
        ThemeCase theme;
        juce::Colour outline, textBox, sliderBackground, functionKey;
        juce::Colour panelKeyOn, functionKeyOn, operatorKeyOn;
    };

    // In both themes the slider background is the outline colour at alpha 0x4C, and the operator
    // keys have the same on colour.
    const ChildTheme cases[]{
        { themeCases[0], juce::Colour (0xFF69717Du), juce::Colour (0xFF20252Du), juce::Colour (0x4C69717Du),
          juce::Colour (0xFF555C68u), juce::Colour (0xFF494949u), juce::Colour (0xFF6E747Fu),
          juce::Colour (0xFFFFAD4Eu) },
        { themeCases[1], juce::Colour (0xFF777F89u), juce::Colours::white, juce::Colour (0x4C777F89u),
          juce::Colour (0xFFC7CCD4u), juce::Colour (0xFFEAEBEDu), juce::Colour (0xFFCFD3DAu),
          juce::Colour (0xFFFFAD4Eu) },
    };

    // Operator keys keep their orange in the dark and in the light theme.
    const juce::Colour operatorKey{ 0xFFFF9F2Fu };

    for (const auto& c : cases)
    {
        const auto& t = c.theme;
        SCOPED_TRACE (t.name);
        // The mode is the calculator's, yet the controls of the settings and the palette are
        // checked too: the theme has to reach children that are hidden at the moment.
        content.setMode (ContentMode::application, themeSettings (t));
        // The user's base colour is translucent, while thumbs, ticks and on states use it at full
        // alpha.
        const auto opaqueBase = withAlpha (t.base, 0xFF);

        for (auto* label : { &inspect.titleLabel(), &inspect.displayLabel(), &inspect.hintLabel(),
                             &inspect.settingsTitleLabel(), &inspect.timingLabel(), &inspect.paletteTitleLabel() })
            EXPECT_EQ (label->findColour (juce::Label::textColourId), t.text) << label->getText();
        // The display's fill is painted by the content, so the label above it must not cover it
        // with one of its own.
        EXPECT_EQ (inspect.displayLabel().findColour (juce::Label::backgroundColourId),
                   juce::Colours::transparentBlack);

        for (int n = 0; n < 3; ++n)
        {
            const auto& slider = inspect.slider (n);
            SCOPED_TRACE (slider.getName());
            EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId), t.text);
            EXPECT_EQ (slider.findColour (juce::Slider::textBoxBackgroundColourId), c.textBox);
            EXPECT_EQ (slider.findColour (juce::Slider::textBoxOutlineColourId), c.outline);
            EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), opaqueBase);
            EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), withAlpha (t.base, 0xA6));
            EXPECT_EQ (slider.findColour (juce::Slider::backgroundColourId), c.sliderBackground);
        }

        for (auto* toggle : { &inspect.previousDisplayToggle(), &inspect.borderToggle(), &inspect.labelToggle(),
                              &inspect.animationToggle(), &inspect.darkThemeToggle() })
        {
            SCOPED_TRACE (toggle->getButtonText());
            EXPECT_EQ (toggle->findColour (juce::ToggleButton::textColourId), t.text);
            EXPECT_EQ (toggle->findColour (juce::ToggleButton::tickColourId), opaqueBase);
            EXPECT_EQ (toggle->findColour (juce::ToggleButton::tickDisabledColourId), c.outline);
        }

        for (size_t i = 0; i < 20; ++i)
        {
            const auto& key = inspect.key (i);
            SCOPED_TRACE (key.getButtonText());
            // The 20 keys are counted row by row, four to a row, so the last column holds 3, 7,
            // 11, 15 and 19.
            const bool operatorColumn = i % 4 == 3;
            // The first three keys and key 18 are function keys. None of them is in the operator
            // column (18 % 4 is 2), so no key is claimed twice, and the 11 others take the panel
            // colour.
            const bool function = i == 0 || i == 1 || i == 2 || i == 18;
            const auto fill = operatorColumn ? operatorKey : function ? c.functionKey : t.panel;
            const auto on = operatorColumn ? c.operatorKeyOn : function ? c.functionKeyOn : c.panelKeyOn;
            // The orange is the same in both themes, so its text stays black even where the other
            // keys have white text.
            const auto text = operatorColumn ? juce::Colours::black : t.text;
            EXPECT_EQ (key.findColour (juce::TextButton::buttonColourId), fill);
            EXPECT_EQ (key.findColour (juce::TextButton::buttonOnColourId), on);
            EXPECT_EQ (key.findColour (juce::TextButton::textColourOffId), text);
            EXPECT_EQ (key.findColour (juce::TextButton::textColourOnId), text);
        }

        // The element type is spelled out so that each pointer can convert to the common base
        // class. With plain braces the type could be deduced only if all the pointers already had
        // the same one.
        for (auto* button : std::initializer_list<juce::Button*>{
                 &inspect.borderColorButton(), &inspect.resetBaselineButton(), &inspect.backButton(),
                 &inspect.closeButton(), &inspect.pinButton(), &inspect.settingsButton() })
        {
            SCOPED_TRACE (button->getName());
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), t.panel);
            // The close button turns red in its on state, whatever the base colour is. The other
            // buttons take the opaque base colour.
            EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId),
                       button == &inspect.closeButton() ? juce::Colour (0xFFE14A55u) : opaqueBase);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), t.text);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), t.text);
        }

        // The colours offered for the base, in the order of the swatches and with the alpha 0xE6
        // in common. They do not depend on the theme. The base colours of the two cases are among
        // them, at index 9 and index 4.
        const juce::uint32 palette[]{ 0xE6FFFFFFu, 0xE6808080u, 0xE6141414u, 0xE6FF4FA3u, 0xE6FF4040u, 0xE6FF8C29u,
                                      0xE6A8D93Fu, 0xE63ECF66u, 0xE6FFD12Eu, 0xE659C7FFu, 0xE62E78FFu, 0xE6975BDCu };
        for (size_t j = 0; j < 12; ++j)
        {
            const auto& swatch = inspect.swatch (j);
            SCOPED_TRACE (swatch.getButtonText());
            // The fill keeps its alpha, unlike the on colour below, which is the current base made
            // opaque and so the same for all the swatches.
            EXPECT_EQ (swatch.findColour (juce::TextButton::buttonColourId), juce::Colour (palette[j]));
            EXPECT_EQ (swatch.findColour (juce::TextButton::buttonOnColourId), opaqueBase);
            EXPECT_EQ (swatch.findColour (juce::TextButton::textColourOffId), t.text);
            EXPECT_EQ (swatch.findColour (juce::TextButton::textColourOnId), t.text);
        }
    }
}

} // namespace
} // namespace VELMOR
