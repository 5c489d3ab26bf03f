/*
 * Checks the region that stands for the content's shape on a screen without a compositor by
 * comparing it with what the content really paints. For each ghost or transition case, show() sets
 * size, look and mode, and paintedRegion() is then held against a snapshot at the same scale or
 * against the region of a fainter colour. The plain test at the end covers the faces whose region
 * is the whole component, and the transition before and after its snapshot has faded out.
 */
#include "content/VELMORContent.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

Settings ghostSettings (bool border, bool label, double borderWidth, juce::Colour base)
{
    Settings settings;
    settings.borderEnabled = border;
    settings.labelEnabled = label;
    settings.borderWidth = borderWidth;
    settings.labelFontSize = 14.0;
    settings.baseColour = base;
    return settings;
}

// One combination of mode, frame, label and scale. The letters of the name also become the name of
// the test, so two cases have to differ in more than digits or punctuation.
struct RegionCase
{
    const char* name;
    ContentMode mode;
    bool border, label;
    double borderWidth;
    float scale;
};

const RegionCase ghostCases[]{
    { "ghost with frame and label", ContentMode::ghost, true, true, 2.0, 1.0f },
    { "ghost with a thick frame", ContentMode::ghost, true, false, 6.0, 1.0f },
    { "frameless ghost (label only)", ContentMode::ghost, false, true, 2.0, 1.0f },
    { "transition without its snapshot (frame only)", ContentMode::transition, true, true, 2.0, 1.0f },
    { "ghost at twice the scale", ContentMode::ghost, true, true, 2.0, 2.0f },
    { "ghost with a thin frame", ContentMode::ghost, true, true, 1.0, 1.0f },
};

class ContentPaintedRegion : public ::testing::TestWithParam<RegionCase>
{
protected:
    void show (const RegionCase& c, juce::Colour base)
    {
        content.setSize (210, 310);
        // No image and an image alpha of 0, so a transition case has nothing but its frame to
        // paint.
        content.setGhostLook ({ {}, 0.0f, 1.0f, "Calculator" });
        content.setMode (c.mode, ghostSettings (c.border, c.label, c.borderWidth, base));
    }

    VELMORContent content;
};

// The shape a screen without a compositor shows is the set of pixels the face
// really paints at least half: drawn in an opaque colour, a pixel's alpha is
// its coverage (plus the hit fill's 2/255, hence the margin).
TEST_P (ContentPaintedRegion, HoldsExactlyThePixelsThatFrameAndLabelCoverAtLeastHalf)
{
    const auto& c = GetParam();
    show (c, juce::Colour (0xFF59C7FFu));
    // The region is in scaled pixels, like the snapshot taken at the same scale: at scale 2 both
    // refer to 420 x 620 pixels.
    const auto region = content.paintedRegion (c.scale);
    const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, c.scale);

    // The union stays as large as the image only if the region does not reach beyond it. An empty
    // region would pass here and is caught by the count below.
    ASSERT_EQ (region.getBounds().getUnion ({ image.getWidth(), image.getHeight() }),
               juce::Rectangle<int> (image.getWidth(), image.getHeight()));

    int inside = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto alpha = image.getPixelAt (x, y).getAlpha();

            // Half coverage is an alpha of about 128. Values from 125 to 130 are too close to call
            // because of rounding and the hit fill, so either answer is accepted for them.
            if (alpha >= 131)
            {
                ASSERT_TRUE (region.containsPoint ({ x, y })) << c.name << ": painted pixel " << x << "," << y;
            }
            else if (alpha <= 124)
            {
                ASSERT_FALSE (region.containsPoint ({ x, y })) << c.name << ": unpainted pixel " << x << "," << y;
            }

            inside += region.containsPoint ({ x, y }) ? 1 : 0;
        }
    }

    // Neither empty nor the whole ghost: the inside shows what lies below.
    EXPECT_GT (inside, 0);
    // At scale 1 the limit is 210 * 310 / 4 = 16275 pixels.
    EXPECT_LT (inside, image.getWidth() * image.getHeight() / 4);
}

// Whatever the colour's alpha, the same pixels belong to the shape: a faint
// frame is still a frame.
TEST_P (ContentPaintedRegion, DoesNotDependOnTheColoursAlpha)
{
    const auto& c = GetParam();
    show (c, juce::Colour (0xFF59C7FFu));
    const auto opaque = content.paintedRegion (c.scale);
    // The same colour at alpha 0x10, about 6 percent. A region found by comparing the painted
    // alpha with one half would be empty here.
    show (c, juce::Colour (0x1059C7FFu));
    const auto faint = content.paintedRegion (c.scale);

    // Subtracting in one direction finds only the pixels missing from the other region, so it is
    // done both ways. The lists may be split into rectangles differently and still cover the same
    // pixels.
    juce::RectangleList<int> difference (opaque);
    difference.subtract (faint);
    EXPECT_TRUE (difference.isEmpty()) << c.name;
    difference = faint;
    difference.subtract (opaque);
    EXPECT_TRUE (difference.isEmpty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Faces, ContentPaintedRegion, ::testing::ValuesIn (ghostCases),
                          [] (const auto& testInfo)
                          {
                              // GoogleTest accepts letters, digits and underscores in a parameter
                              // name, so the spaces and brackets are dropped.
                              auto name =
                                  juce::String (testInfo.param.name)
                                      .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
                              return name.toStdString();
                          });

TEST (ContentPaintedRegionFaces, OpaqueFacesAndTheSnapshotOfATransitionAreTheWholeComponent)
{
    VELMORContent content;
    content.setSize (420, 620);

    for (const auto mode : { ContentMode::application, ContentMode::settings, ContentMode::palette })
    {
        content.setMode (mode, Settings{});
        EXPECT_EQ (content.paintedRegion (1.0f).getNumRectangles(), 1);
        EXPECT_EQ (content.paintedRegion (1.0f).getBounds(), content.getLocalBounds());
        // The bounds grow with the scale: 420 * 1.5 = 630 and 620 * 1.5 = 930.
        EXPECT_EQ (content.paintedRegion (1.5f).getBounds(), juce::Rectangle<int> (630, 930));
    }

    juce::Image snapshot (juce::Image::ARGB, 420, 620, true);
    // While the snapshot is visible, even at alpha 0.4, it covers the whole component, so the
    // shape is one rectangle.
    content.setGhostLook ({ snapshot, 0.4f, 1.0f, "Calculator" });
    content.setMode (ContentMode::transition, Settings{});
    EXPECT_EQ (content.paintedRegion (1.0f).getNumRectangles(), 1);
    EXPECT_EQ (content.paintedRegion (1.0f).getBounds(), content.getLocalBounds());

    // Once the snapshot has faded out, only the frame is left.
    content.setGhostLook ({ snapshot, 0.0f, 1.0f, "Calculator" });
    // The middle is now open, while the pixel at half height on the left edge still belongs to the
    // frame.
    EXPECT_FALSE (content.paintedRegion (1.0f).containsPoint ({ 210, 310 }));
    EXPECT_TRUE (content.paintedRegion (1.0f).containsPoint ({ 0, 310 }));
}

} // namespace
} // namespace VELMOR
