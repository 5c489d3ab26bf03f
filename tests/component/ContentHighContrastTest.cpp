/*
 * Checks that the desktop's high contrast look replaces the user's colours on the faces of the
 * content and later gives them back unchanged. The fixture's show() sizes one content object and
 * puts it into a face. The tests then switch the look with setHighContrast() and read colours from
 * the children, from the current theme and from painted pixels, and contrastRatio() turns a text
 * and its background into one number. The loops set the contrast back to none before they apply
 * other settings, so each round starts from the user's own theme. A separate test maps desktop
 * theme names to the contrast variants.
 */
#include "content/VELMORContent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VELMOR
{
namespace
{

// Relative luminance from 0.0 for black to 1.0 for white. Alpha is ignored, so a translucent
// colour has to be blended with its background first.
double luminance (juce::Colour colour)
{
    const auto channel = [] (juce::uint8 value)
    {
        // Undoes the sRGB curve for one channel. Channel value 10 (10 / 255 = 0.0392) is the last
        // to take the linear branch, and 11 (0.0431) already takes the power.
        const auto c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (colour.getRed()) + 0.7152 * channel (colour.getGreen()) +
           0.0722 * channel (colour.getBlue());
}

/** The contrast ratio of a text colour drawn over an opaque background. */
double contrastRatio (juce::Colour text, juce::Colour background)
{
    // The text may be translucent, so what counts is the colour that results on the background.
    const auto a = luminance (background.overlaidWith (text));
    const auto b = luminance (background);
    // The lighter of the two goes on top, so dark on light and light on dark give the same ratio.
    // White on black is 1.05 / 0.05 = 21, and two equal colours give 1.
    return (juce::jmax (a, b) + 0.05) / (juce::jmin (a, b) + 0.05);
}

// Compares the alpha as well, so a translucent black or white does not pass.
bool isBlackOrWhite (juce::Colour colour)
{
    return colour == juce::Colours::black || colour == juce::Colours::white;
}

struct Variant
{
    const char* name;
    HighContrast contrast;
    juce::Colour paper;
};

// The paper is the exact colour expected behind the content in that variant, and also the colour
// of the ghost's label plate.
const Variant variants[]{
    { "dark on light", HighContrast::darkOnLight, juce::Colours::white },
    { "light on dark", HighContrast::lightOnDark, juce::Colours::black },
};

/** User settings the desktop's look must override whatever they are. */
std::vector<Settings> userSettings()
{
    // Neither base colour suits every variant: the first is translucent, and the yellow of the
    // second reaches a ratio of only about 1.2 on white. A text that still used the base colour
    // would therefore show up.
    Settings dark;
    dark.darkTheme = true;
    dark.baseColour = juce::Colour (0xE659C7FFu);
    Settings light;
    light.darkTheme = false;
    light.baseColour = juce::Colour (0xFFFFEE58u);
    return { dark, light };
}

class ContentHighContrast : public ::testing::Test
{
protected:
    /** Shows a face at the size the window gives it. */
    void show (ContentMode face, const Settings& settings)
    {
        // Settings and palette get 640 x 580, the other faces 420 x 620.
        const bool panel = face == ContentMode::settings || face == ContentMode::palette;
        content.setSize (panel ? 640 : 420, panel ? 580 : 620);
        content.setMode (face, settings);
    }

    /** The colour the content itself paints at a point (its children aside). */
    juce::Colour backgroundAt (juce::Point<int> point)
    {
        // Calling paint() directly leaves the children out, since JUCE draws those in a separate
        // step. The image starts fully transparent, so a spot the content does not paint comes
        // back with alpha 0.
        juce::Image image (juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
        juce::Graphics g (image);
        content.paint (g);
        return image.getPixelAt (point.x, point.y);
    }

    // A direct child's bounds are in the content's coordinates, so their centre can be used as a
    // pixel position without conversion.
    juce::Colour backgroundUnder (const juce::Component& child) { return backgroundAt (child.getBounds().getCentre()); }

    VELMORContent content;
};

TEST_F (ContentHighContrast, EveryTextOfEveryFaceIsAtLeastSevenToOne)
{
    const std::pair<ContentMode, const char*> faces[]{ { ContentMode::application, "calculator" },
                                                       { ContentMode::settings, "settings" },
                                                       { ContentMode::palette, "palette" } };

    for (const auto& settings : userSettings())
    {
        for (const auto& variant : variants)
        {
            for (const auto& [face, faceName] : faces)
            {
                // From the second face on, the high contrast look of the previous round is still
                // active here, so the user's settings are applied underneath it.
                show (face, settings);
                content.setHighContrast (variant.contrast);
                const auto where = juce::String (variant.name) + ", " + faceName + ", dark theme " +
                                   (settings.darkTheme ? "on" : "off");
                const auto check = [&] (juce::Colour text, juce::Colour background, const juce::String& what)
                {
                    EXPECT_GE (contrastRatio (text, background), 7.0)
                        << where << ": " << what << " " << text.toDisplayString (true) << " on "
                        << background.toDisplayString (true);
                };

                // Walks over the real children, so a control added to a face later is tested
                // without a change here, provided its type has a branch below.
                for (auto* child : content.getChildren())
                {
                    // All the children belong to one component; those not shown on the current
                    // face are hidden and have no background to be measured against.
                    if (! child->isVisible())
                        continue;

                    const auto title = child->getTitle() + " " + child->getName();

                    if (auto* slider = dynamic_cast<juce::Slider*> (child))
                    {
                        check (slider->findColour (juce::Slider::textBoxTextColourId),
                               slider->findColour (juce::Slider::textBoxBackgroundColourId), "value box " + title);
                    }
                    else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                    {
                        // A toggle has no fill colour of its own to look up, so its text is
                        // measured against what the content paints behind it. This branch must
                        // stay ahead of the one for juce::Button, which is the base class of
                        // juce::ToggleButton and would catch toggles too.
                        check (toggle->findColour (juce::ToggleButton::textColourId), backgroundUnder (*toggle),
                               "toggle " + toggle->getButtonText());
                    }
                    else if (auto* button = dynamic_cast<juce::Button*> (child))
                    {
                        const auto off = button->findColour (juce::TextButton::buttonColourId);
                        const auto on = button->findColour (juce::TextButton::buttonOnColourId);
                        const auto what = "button " + button->getButtonText() + " " + title;
                        check (button->findColour (juce::TextButton::textColourOffId), off, what);
                        check (button->findColour (juce::TextButton::textColourOnId), on, what + " (on)");

                        // The base colour is never a fill.
                        EXPECT_TRUE (isBlackOrWhite (off) && isBlackOrWhite (on)) << where << ": " << what;
                    }
                    else if (auto* label = dynamic_cast<juce::Label*> (child))
                    {
                        check (label->findColour (juce::Label::textColourId), backgroundUnder (*label),
                               "label " + label->getText());
                    }
                }

                // The slider names are painted by the content and are no children, so the loop
                // above misses them. Their colours are taken from the theme.
                const auto theme = content.currentTheme();
                check (theme.text(), theme.panelFill(), "slider names");
                // Samples a point 12 pixels in from the bottom right corner, for example (408,
                // 608) on the 420 x 620 face.
                EXPECT_EQ (backgroundAt ({ content.getWidth() - 12, content.getHeight() - 12 }), variant.paper)
                    << where;
            }

            // The ghost's label sits on a plate of its own, whatever the desktop shows.
            content.setMode (ContentMode::ghost, settings);
            const auto theme = content.currentTheme();
            // Stops the test here if there is no plate, because the lines below dereference it.
            ASSERT_TRUE (theme.ghostLabelPlate().has_value());
            EXPECT_EQ (*theme.ghostLabelPlate(), variant.paper);
            EXPECT_GE (contrastRatio (theme.ghostLabel(), *theme.ghostLabelPlate()), 7.0) << variant.name;
            content.setHighContrast (HighContrast::none);
        }
    }
}

TEST_F (ContentHighContrast, TheGhostPaintsAndShapesItsLabelPlate)
{
    // Without a frame, the label and its plate are what is left to paint.
    Settings labelOnly;
    labelOnly.borderEnabled = false;
    labelOnly.labelEnabled = true;
    show (ContentMode::ghost, labelOnly);
    content.setHighContrast (HighContrast::lightOnDark);

    // Stays 3 pixels inside the hit bounds on each side, where the plate has to be fully painted.
    // The corner read below lies in the margin around the text, so it shows the plate.
    const auto plate = content.ghostLabelHitBounds().reduced (3);
    const auto image = content.createComponentSnapshot (content.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (plate.getX(), plate.getY()), juce::Colours::black);

    // Without a compositor the window shows only its painted region: all of the plate.
    EXPECT_TRUE (content.paintedRegion (1.0f).containsRectangle (plate));
}

TEST_F (ContentHighContrast, TheUsersThemeComesBackAsItWasAndTheSettingsStay)
{
    for (const auto& settings : userSettings())
    {
        for (const auto face : { ContentMode::application, ContentMode::settings, ContentMode::palette })
        {
            show (face, settings);
            const auto before = content.createComponentSnapshot (content.getLocalBounds());
            const auto settingsBefore = content.getSettings();

            // Goes straight from one variant to the other. If the second switch stored the first
            // variant as the user's theme, the picture taken after the return to none would
            // differ.
            content.setHighContrast (HighContrast::darkOnLight);
            content.setHighContrast (HighContrast::lightOnDark);
            EXPECT_EQ (content.getSettings(), settingsBefore);

            content.setHighContrast (HighContrast::none);
            const auto after = content.createComponentSnapshot (content.getLocalBounds());
            const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (after, juce::Image::BitmapData::readOnly);
            int differing = 0;

            // Counts the differing pixels so that a mismatch gives one message instead of one for
            // each pixel. Both pictures have the same size because the content is not resized in
            // between.
            for (int y = 0; y < before.getHeight(); ++y)
                for (int x = 0; x < before.getWidth(); ++x)
                    differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;

            EXPECT_EQ (differing, 0) << "face " << (int) face << ", dark theme " << settings.darkTheme;
        }
    }
}

TEST (ContentThemeNames, HighContrastFollowsTheDesktopThemesName)
{
    // HighContrastInverse contains HighContrast, so a search for the shorter name alone would give
    // the wrong variant. The name may also have a prefix or a suffix, and a dark theme on its own
    // is not high contrast.
    const std::pair<const char*, HighContrast> cases[]{
        { "HighContrast", HighContrast::darkOnLight },
        { "HighContrastInverse", HighContrast::lightOnDark },
        { "Adwaita-HighContrast", HighContrast::darkOnLight },
        { "Yaru-HighContrastInverse-dark", HighContrast::lightOnDark },
        { "Adwaita", HighContrast::none },
        { "Adwaita-dark", HighContrast::none },
        { "", HighContrast::none },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (ContentTheme::highContrastOf (name), expected) << name;
}

} // namespace
} // namespace VELMOR
