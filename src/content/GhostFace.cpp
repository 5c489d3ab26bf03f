/*
 * Draws a window's snapshot, frame and label over the owner, and works out which pixels of the
 * owner they cover. Callers hand in a look through setLook, and paint and paintedRegion then read
 * it together with the settings and theme given to each call. Both go through paintFrame and
 * paintLabel, so a change of shape there reaches the picture and the region alike. The owner's
 * size is read anew on each call, so a resize needs no call here.
 */
#include "GhostFace.h"

#include "content/ContentTheme.h"
#include "content/TextMetrics.h"

#include <vector>

namespace VELMOR
{

GhostFace::GhostFace (const juce::Component& ownerToDrawOver)
    : owner (ownerToDrawOver)
{
}

// The result tells the caller whether anything changed. Images compare by the pixel data they
// share, not by content, so a new snapshot with the same picture still counts as a new look.
bool GhostFace::setLook (const GhostLook& newLook)
{
    if (newLook == current)
        return false;

    current = newLook;
    return true;
}

// For a text 70 wide in a font 17 high, an owner of 200 by 60 gives a box of 82 by 27 at (59, 17).
// In an owner 50 wide the box is cut to 42 and starts at 4.
juce::Rectangle<int> GhostFace::labelBounds (const Settings& settings) const
{
    const auto font = TextMetrics::font ((float) settings.labelFontSize, juce::Font::bold);
    const auto textWidth = TextMetrics::textWidth (font, current.label);
    const int w = owner.getWidth();
    const int h = owner.getHeight();

    auto boxWidth = juce::jmin (juce::roundToInt (textWidth) + 12, juce::jmax (w - 8, 0));
    auto boxHeight = juce::jmin (juce::roundToInt (font.getHeight()) + 10, juce::jmax (h - 8, 0));

    // An owner of 8 pixels or less leaves 0 here; raising it to 1 keeps the rectangle from being
    // empty.
    if (boxWidth < 2)
        boxWidth = 1;
    if (boxHeight < 2)
        boxHeight = 1;

    return { w / 2 - boxWidth / 2, h / 2 - boxHeight / 2, boxWidth, boxHeight };
}

bool GhostFace::showsSnapshot() const
{
    return current.image.isValid() && current.imageAlpha > 0.001f;
}

void GhostFace::paint (juce::Graphics& g, ContentMode face, const Settings& settings, const ContentTheme& theme) const
{
    const auto w = (float) owner.getWidth();
    const auto h = (float) owner.getHeight();

    g.fillAll (juce::Colours::transparentBlack);

    if (showsSnapshot())
    {
        g.setOpacity (current.imageAlpha);
        g.drawImage (current.image, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
    }

    // With a frame the fill spans the whole rounded box, so the inside of the ring is filled too;
    // without one it stays within the label's box, and with neither nothing is filled.
    if (face == ContentMode::ghost)
    {
        g.setColour (theme.ghostHitFill());
        if (settings.borderEnabled)
            g.fillRoundedRectangle (0.0f, 0.0f, w, h, 7.0f);
        else if (settings.labelEnabled)
            g.fillRoundedRectangle (labelBounds (settings).toFloat(), 3.0f);
    }

    paintFrame (g, settings, theme.ghostFrame (current.frameAlpha));
    paintLabel (g, face, settings, theme.ghostLabel(), theme.ghostLabelPlate());
}

void GhostFace::paintFrame (juce::Graphics& g, const Settings& settings, juce::Colour colour) const
{
    if (! settings.borderEnabled)
        return;

    const auto w = (float) owner.getWidth();
    const auto h = (float) owner.getHeight();
    const auto thickness = (float) settings.borderWidth;
    // A stroke is centred on its path, so the path moves in by half the width to keep the whole
    // stroke inside the owner. A border of 3 in an owner 200 wide runs from 1.5 to 198.5, and its
    // ink from 0 to 200.
    const auto inset = (float) (0.5 * settings.borderWidth);
    g.setColour (colour);
    g.drawRoundedRectangle (inset, inset, juce::jmax (w - 2.0f * inset, 0.0f), juce::jmax (h - 2.0f * inset, 0.0f),
                            7.0f, thickness);
}

void GhostFace::paintLabel (juce::Graphics& g, ContentMode face, const Settings& settings, juce::Colour colour,
                            std::optional<juce::Colour> plate) const
{
    if (face != ContentMode::ghost || ! settings.labelEnabled)
        return;

    // Whatever the desktop shows behind it, a plate keeps the label readable.
    if (plate.has_value())
    {
        g.setColour (*plate);
        g.fillRoundedRectangle (labelBounds (settings).toFloat(), 3.0f);
    }

    g.setColour (colour);
    g.setFont (TextMetrics::font ((float) settings.labelFontSize, juce::Font::bold));
    // One line at most: a text too wide for a box that was cut to the owner is squeezed, then
    // shortened with an ellipsis.
    g.drawFittedText (current.label, labelBounds (settings), juce::Justification::centred, 1, 0.0f);
}

// Draws the frame and label into a mask of the scaled size, then turns the mask into rectangles
// that do not overlap. The result is in scaled pixels: an owner of 200 by 60 at scale 1.5 gives a
// mask of 300 by 90.
juce::RectangleList<int> GhostFace::paintedRegion (ContentMode face, const Settings& settings,
                                                   const ContentTheme& theme, float scale) const
{
    const auto width = juce::roundToInt ((float) owner.getWidth() * scale);
    const auto height = juce::roundToInt ((float) owner.getHeight() * scale);
    const juce::Rectangle<int> whole{ width, height };

    if ((face != ContentMode::ghost && face != ContentMode::transition) ||
        (face == ContentMode::transition && showsSnapshot()))
        return whole;

    if (whole.isEmpty())
        return {};

    // The frame and label as a coverage mask: drawn opaque, so a pixel's
    // value is how much of it they cover.
    juce::Image mask (juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g (mask);
        g.addTransform (juce::AffineTransform::scale (scale));
        // White stands in for the theme's colour, so the look's frameAlpha has no effect here: a
        // faded frame still counts as covered.
        paintFrame (g, settings, juce::Colours::white);
        const auto plate = theme.ghostLabelPlate();
        // Whether there is a plate matters, not its colour: with one the label's whole box counts,
        // without one just the strokes of its letters.
        paintLabel (g, face, settings, juce::Colours::white,
                    plate.has_value() ? std::optional<juce::Colour> (juce::Colours::white) : std::nullopt);
    }

    // Runs of covered pixels, row by row; a run of rows with the same runs
    // becomes one rectangle per run.
    const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);
    juce::RectangleList<int> region;
    // `open` holds the runs of the rows since openSince. For a square ring 10 wide and 2 thick,
    // rows 0 and 1 give one run, rows 2 to 7 two runs and rows 8 and 9 one again, so four
    // rectangles come out.
    std::vector<juce::Range<int>> open, runs;
    int openSince = 0;

    const auto close = [&] (int y)
    {
        for (const auto& run : open)
            region.addWithoutMerging ({ run.getStart(), openSince, run.getLength(), y - openSince });
    };

    for (int y = 0; y < height; ++y)
    {
        runs.clear();
        const auto* row = pixels.getLinePointer (y);

        for (int x = 0; x < width;)
        {
            // 128 of 255 is the half-covered mark. Stepping by pixelStride matters because a pixel
            // may take more than one byte in memory.
            if (row[x * pixels.pixelStride] < 128)
            {
                ++x;
                continue;
            }

            const auto start = x;

            while (x < width && row[x * pixels.pixelStride] >= 128)
                ++x;

            runs.push_back ({ start, x });
        }

        if (runs != open)
        {
            // The rows up to, but not including, y end here. On the first covered row `open` is
            // still empty, so this adds nothing.
            close (y);
            open.swap (runs);
            openSince = y;
        }
    }

    // The loop closes a band only when a later row differs, so the band that reaches the bottom
    // edge is closed here; without this the frame's lower side would be lost.
    close (height);
    return region;
}

} // namespace VELMOR
