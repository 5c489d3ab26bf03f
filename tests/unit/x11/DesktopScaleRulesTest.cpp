/*
 * Checks with plain values, no X server, how a scale is derived from what a desktop publishes, how
 * a DPI is read from resource text, and how a scale is cut down to fit a monitor. Two tests walk a
 * table whose first column is printed when a row fails; the third is a row of single expectations.
 * A DPI of 96 stands for scale 1, and a missing or unusable input gives an empty optional.
 */
#include "x11/DesktopScaleRules.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using Published = DesktopScaleRules::Published;

struct ScaleCase
{
    const char* what;
    Published published;
    std::optional<double> scale;
};

TEST (DesktopScaleRules, ScaleOfWhatTheDesktopPublishes)
{
    // XSETTINGS carries a DPI in 1024ths and the resource a plain number, so 144 * k and 144.0
    // both mean 150 %.
    constexpr int k = 1024;

    // The columns are factor, Xft/DPI, unscaled DPI and resource DPI. With a factor and a usable
    // unscaled DPI the scale is their product over 96: 2 * 72 / 96 = 1.5, even where the resource
    // says 192.
    const ScaleCase cases[] = {
        { "nothing published", {}, std::nullopt },
        { "Xft.dpi 96", { {}, {}, {}, 96.0 }, 1.0 },
        { "Xft.dpi 120 (125 %)", { {}, {}, {}, 120.0 }, 1.25 },
        { "Xft.dpi 144 (150 %)", { {}, {}, {}, 144.0 }, 1.5 },
        { "Xft.dpi 168 (175 %)", { {}, {}, {}, 168.0 }, 1.75 },
        { "Xft.dpi 192 (200 %)", { {}, {}, {}, 192.0 }, 2.0 },
        { "Xft.dpi below 96 never shrinks", { {}, {}, {}, 72.0 }, 1.0 },
        { "Xft.dpi zero is missing", { {}, {}, {}, 0.0 }, std::nullopt },
        { "Xft.dpi absurd is missing", { {}, {}, {}, 1.0e9 }, std::nullopt },
        { "GNOME at 200 %", { 2, 192 * k, 96 * k, 96.0 }, 2.0 },
        { "GNOME whole scale 2 with 150 % in the unscaled DPI", { 2, 144 * k, 72 * k, 192.0 }, 1.5 },
        { "GNOME at 100 % with large text", { 1, 120 * k, 120 * k, 120.0 }, 1.25 },
        { "scaling factor alone", { 2, {}, {}, {} }, 2.0 },
        { "XSETTINGS Xft/DPI without a factor (Xfce at 150 %)", { {}, 144 * k, {}, 144.0 }, 1.5 },
        { "XSETTINGS win over the resources", { 1, 96 * k, 96 * k, 192.0 }, 1.0 },
        { "factor with a broken unscaled DPI falls to Xft/DPI", { 2, 168 * k, -1, {} }, 1.75 },
        { "factor of zero is missing", { 0, {}, {}, 144.0 }, 1.5 },
        { "negative factor is missing", { -3, {}, {}, {} }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto scale = DesktopScaleRules::scaleOf (c.published);
        // ASSERT leaves the test on a mismatch, so below this line either both optionals hold a
        // value or neither does.
        ASSERT_EQ (scale.has_value(), c.scale.has_value()) << c.what;

        if (scale.has_value())
            EXPECT_DOUBLE_EQ (*scale, *c.scale) << c.what;
    }
}

TEST (DesktopScaleRules, ResourceDpiIsReadFromTheRootsResources)
{
    EXPECT_EQ (DesktopScaleRules::resourceDpiOf ("Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n"), 144.0);
    EXPECT_EQ (DesktopScaleRules::resourceDpiOf ("  Xft.dpi: 120.5  "), 120.5);
    EXPECT_EQ (DesktopScaleRules::resourceDpiOf ("Xcursor.size: 24\n"), std::nullopt);
    EXPECT_EQ (DesktopScaleRules::resourceDpiOf ("Xft.dpi: lots\n"), std::nullopt);
    EXPECT_EQ (DesktopScaleRules::resourceDpiOf ("Xft.dpi: -96\n"), std::nullopt);
    // A name that merely begins with Xft.dpi must not match.
    EXPECT_EQ (DesktopScaleRules::resourceDpiOf ("Xft.dpiX: 192\n"), std::nullopt);
    EXPECT_EQ (DesktopScaleRules::resourceDpiOf (""), std::nullopt);
}

struct FitCase
{
    const char* what;
    double scale;
    juce::Rectangle<int> workArea;
    double fitted;
};

TEST (DesktopScaleRules, FittedScaleKeepsTheWindowInsideTheWorkArea)
{
    // The smaller of width / 640 and height / 620 caps the scale: on 1000 x 1920 these are 1.5625
    // and about 3.1, so 2 becomes 1.5625.
    const FitCase cases[] = {
        { "1.5 on full HD fits", 1.5, { 0, 0, 1920, 1080 }, 1.5 },
        { "2 on full HD fits", 2.0, { 0, 0, 1920, 1080 }, 1080.0 / 620.0 },
        { "2 on 1366 x 768", 2.0, { 0, 0, 1366, 768 }, 768.0 / 620.0 },
        { "1.75 on 1366 x 768 less a panel", 1.75, { 0, 30, 1366, 738 }, 738.0 / 620.0 },
        { "narrow portrait monitor: the width decides", 2.0, { 1920, 0, 1000, 1920 }, 1000.0 / 640.0 },
        { "never below 1 (a tiny screen keeps what it had)", 2.0, { 0, 0, 800, 600 }, 1.0 },
        { "a scale of 1 is left alone", 1.0, { 0, 0, 400, 300 }, 1.0 },
        { "an empty work area changes nothing", 2.0, {}, 2.0 },
    };

    for (const auto& c : cases)
    {
        const auto fitted = DesktopScaleRules::fitted (c.scale, c.workArea, 640, 620);
        EXPECT_DOUBLE_EQ (fitted, c.fitted) << c.what;

        // At the floor of 1 the window may be larger than the work area, as 620 is on a height of
        // 600, so the bounds are checked only above it.
        if (fitted > 1.0 && ! c.workArea.isEmpty())
        {
            EXPECT_LE (juce::roundToInt (640 * fitted), c.workArea.getWidth()) << c.what;
            EXPECT_LE (juce::roundToInt (620 * fitted), c.workArea.getHeight()) << c.what;
        }
    }
}

} // namespace
} // namespace VELMOR
