/*
 * Builds XSETTINGS properties byte by byte and checks that integer and string settings are found
 * in them, or that damaged ones give an empty optional. A Blob starts with the byte order and an
 * announced count, then its chained calls append settings, and block hands the bytes to the
 * reader. Since a setting is reached by stepping over those ahead of it, the wanted one is often
 * placed behind others of different type and length.
 */
#include "x11/X11DesktopSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VELMOR
{
namespace
{

/** Writes an XSETTINGS property in either byte order. */
struct Blob
{
    // The count is taken from the caller, not worked out, so that a test can announce more
    // settings than it writes.
    explicit Blob (bool msbFirst, std::uint32_t count)
        : msb (msbFirst)
    {
        bytes = { (std::uint8_t) (msb ? 1 : 0), 0, 0, 0 };
        card (4, 7); // serial
        card (4, count);
    }

    // Appends the low size bytes of value in the blob's byte order: card (4, 7) gives 0 0 0 7 with
    // the most significant byte first, otherwise 7 0 0 0.
    void card (int size, std::uint32_t value)
    {
        for (int i = 0; i < size; ++i)
        {
            const auto shift = 8 * (msb ? size - 1 - i : i);
            bytes.push_back ((std::uint8_t) (value >> shift));
        }
    }

    // Writes what all types share; the value must follow at once. The length is that of the name
    // without padding: "Net/ThemeName" is 13 bytes, so 4 + 13 = 17 is padded to 20 before the
    // serial.
    void header (std::uint8_t type, const std::string& name)
    {
        bytes.push_back (type);
        bytes.push_back (0);
        card (2, (std::uint32_t) name.size());
        bytes.insert (bytes.end(), name.begin(), name.end());
        pad();
        card (4, 3); // last-change serial
    }

    // Aligns by the size of the whole blob. That equals padding each part, because the opening is
    // 12 bytes and each setting starts on a multiple of four.
    void pad()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back (0);
    }

    // Type 0. The cast keeps the bit pattern, so -1 is written as four bytes of 0xff.
    Blob& integer (const std::string& name, std::int32_t value)
    {
        header (0, name);
        card (4, (std::uint32_t) value);
        return *this;
    }

    // Type 1. The length written leaves out the padding: "Adwaita" is stored as 7, followed by 8
    // bytes.
    Blob& string (const std::string& name, const std::string& value)
    {
        header (1, name);
        card (4, (std::uint32_t) value.size());
        bytes.insert (bytes.end(), value.begin(), value.end());
        pad();
        return *this;
    }

    // Type 2, four values of two bytes. These 8 bytes need no padding.
    Blob& colour (const std::string& name)
    {
        header (2, name);
        for (int i = 0; i < 4; ++i)
            card (2, 0x8000);
        return *this;
    }

    // Copies the bytes without the last cut ones; cut must not exceed the size, as the subtraction
    // is unsigned.
    juce::MemoryBlock block (size_t cut = 0) const { return { bytes.data(), bytes.size() - cut }; }

    bool msb;
    std::vector<std::uint8_t> bytes;
};

const juce::String animations{ "Gtk/EnableAnimations" };

TEST (X11DesktopSettingsTest, FindsAnIntegerPastOtherSettingsInEitherByteOrder)
{
    for (const bool msb : { false, true })
    {
        // The chain ends in a reference to a temporary; plain auto copies it, so the blob outlives
        // the statement.
        const auto blob = Blob (msb, 4)
                              .string ("Net/ThemeName", "Adwaita-dark")
                              .colour ("Gtk/Color")
                              .integer ("Gdk/WindowScalingFactor", 2)
                              .integer ("Gtk/EnableAnimations", 0);

        // The stored value is 0, which has to stay distinct from a missing setting.
        EXPECT_EQ (X11DesktopSettings::integerSetting (blob.block(), animations), 0) << "msb " << msb;
        EXPECT_EQ (X11DesktopSettings::integerSetting (blob.block(), "Gdk/WindowScalingFactor"), 2) << "msb " << msb;
        EXPECT_EQ (X11DesktopSettings::integerSetting (blob.block(), "Net/ThemeName"), std::nullopt) << "msb " << msb;
        EXPECT_EQ (X11DesktopSettings::integerSetting (blob.block(), "Gtk/Missing"), std::nullopt) << "msb " << msb;
    }

    // The value is read as signed.
    EXPECT_EQ (X11DesktopSettings::integerSetting (Blob (false, 1).integer ("Xft/DPI", -1).block(), "Xft/DPI"), -1);
}

TEST (X11DesktopSettingsTest, DamagedPropertiesGiveNothingPastTheDamage)
{
    // This is 80 bytes long with the wanted value in the last four. Cuts of 1 and 4 hit that
    // value, 10 leaves 70 and ends in its name, and size - 5 leaves only 5 bytes, short of the
    // opening 12.
    const auto blob = Blob (false, 2).string ("Net/ThemeName", "Adwaita").integer ("Gtk/EnableAnimations", 0);

    // Cut inside the value, the name or the header; a count larger than the
    // settings there; an unknown byte order or type.
    for (const size_t cut : { size_t (1), size_t (4), size_t (10), blob.bytes.size() - 5 })
        EXPECT_EQ (X11DesktopSettings::integerSetting (blob.block (cut), animations), std::nullopt) << "cut " << cut;

    // The setting that is there is still found; only the search for another one runs past the end.
    auto tooMany = Blob (false, 3).integer ("Gtk/EnableAnimations", 0);
    EXPECT_EQ (X11DesktopSettings::integerSetting (tooMany.block(), animations), 0);
    EXPECT_EQ (X11DesktopSettings::integerSetting (tooMany.block(), "Gtk/Other"), std::nullopt);

    auto badOrder = blob;
    // Neither 0 nor 1, the two marks Blob writes for a byte order.
    badOrder.bytes[0] = 2;
    EXPECT_EQ (X11DesktopSettings::integerSetting (badOrder.block(), animations), std::nullopt);

    auto unknownType = Blob (false, 2).integer ("A", 1);
    unknownType.header (5, "B");
    unknownType.integer ("Gtk/EnableAnimations", 0);
    EXPECT_EQ (X11DesktopSettings::integerSetting (unknownType.block(), animations), std::nullopt);

    EXPECT_EQ (X11DesktopSettings::integerSetting ({}, animations), std::nullopt);
}

TEST (X11DesktopSettingsTest, StringSettingsAreReadAmongTheOthers)
{
    for (const bool msb : { false, true })
    {
        const auto blob = Blob (msb, 3)
                              .integer ("Gtk/EnableAnimations", 1)
                              .colour ("Gtk/Colour")
                              .string ("Net/ThemeName", "HighContrast");
        EXPECT_EQ (X11DesktopSettings::stringSetting (blob.block(), "Net/ThemeName"), juce::String ("HighContrast"))
            << "msb " << msb;
        EXPECT_EQ (X11DesktopSettings::integerSetting (blob.block(), animations), 1) << "msb " << msb;
    }

    const auto blob = Blob (false, 2).string ("Net/ThemeName", "HighContrastInverse").integer ("Gtk/CursorSize", 24);

    // Of another type, missing, or cut inside its text: nothing.
    EXPECT_EQ (X11DesktopSettings::stringSetting (blob.block(), "Gtk/CursorSize"), std::nullopt);
    EXPECT_EQ (X11DesktopSettings::stringSetting (blob.block(), "Gtk/Missing"), std::nullopt);
    // Of 88 bytes 58 remain, while the text takes up bytes 40 to 58 counted from 0: its last
    // letter is gone, and a shortened name must not be returned.
    EXPECT_EQ (X11DesktopSettings::stringSetting (blob.block (30), "Net/ThemeName"), std::nullopt);
    EXPECT_EQ (X11DesktopSettings::integerSetting (blob.block(), "Gtk/CursorSize"), 24);
}

} // namespace
} // namespace VELMOR
