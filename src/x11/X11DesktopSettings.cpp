/*
 * Keeps the desktop's scale, animation switch and theme name, read from the XSETTINGS owner's
 * property and the root window's resources. The constructor subscribes to both and takes the first
 * values; each later report leads to settingsChanged(), which reads everything again and calls
 * back only for what differs. The property is fetched as raw bytes and walked by settingValue()
 * through a Reader that checks each length against what is left. The owner is looked up once, at
 * construction; after its window is destroyed, only the resources remain to be read.
 */
#include "x11/X11DesktopSettings.h"

#include "x11/DesktopScaleRules.h"
#include "x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>

namespace VELMOR
{
namespace
{

/** Reads the XSETTINGS layout: a byte-order byte, three unused bytes, the
    serial and the count (CARD32 each), then per setting its type byte, an
    unused byte, the name's length (CARD16), the name padded to four bytes,
    its last-change serial (CARD32) and its value: an INT32, a string
    (CARD32 length, bytes padded to four) or a colour (four CARD16).
*/
class Reader
{
public:
    // Borrows the block's bytes without copying them, so the block has to outlive the reader.
    explicit Reader (const juce::MemoryBlock& block)
        : data (static_cast<const juce::uint8*> (block.getData()))
        , size (block.getSize())
    {
    }

    bool skip (size_t count)
    {
        // The position never passes the size, so this subtraction cannot wrap, whereas adding a
        // huge count from the property to the position could.
        if (count > size - at)
            return false;

        at += count;
        return true;
    }

    // Reads an unsigned number of up to four bytes in the current byte order. When too few are
    // left it returns nothing and the position stays put.
    std::optional<juce::uint32> card (size_t bytes)
    {
        if (bytes > size - at)
            return std::nullopt;

        juce::uint32 value = 0;

        for (size_t i = 0; i < bytes; ++i)
        {
            // The most significant byte is taken first: the bytes 01 02 give 0x0102 (258) with
            // msbFirst, and 0x0201 (513) without it, where the index runs backwards.
            const auto byte = (juce::uint32) data[at + (msbFirst ? i : bytes - 1 - i)];
            value = (value << 8) | byte;
        }

        at += bytes;
        return value;
    }

    std::optional<juce::String> text (size_t length)
    {
        if (length > size - at)
            return std::nullopt;

        const auto* start = reinterpret_cast<const char*> (data + at);
        at += length;
        return juce::String::fromUTF8 (start, (int) length);
    }

    // Rounds up to a multiple of four: 7 gives 10 & ~3 = 8, and 8 stays 8.
    static size_t padded (size_t length) { return (length + 3) & ~size_t (3); }

    bool msbFirst = false;

private:
    const juce::uint8* data;
    size_t size;
    size_t at = 0;
};

constexpr juce::uint32 integerType = 0, stringType = 1, colourType = 2;

/** A setting's value as read: an integer or a string (a colour is neither). */
struct Value
{
    // When both are empty, the setting was found but is a colour.
    std::optional<int> integer;
    std::optional<juce::String> string;
};

/** The value of the setting of that name; nothing when the setting is
    missing or the bytes are not a whole XSETTINGS property up to it.
*/
std::optional<Value> settingValue (const juce::MemoryBlock& property, const juce::String& name)
{
    Reader reader (property);
    const auto order = reader.card (1);

    // An empty block, as settings() returns without a manager, already fails here. The serial is
    // read before the byte order is set, which does no harm because its value is discarded.
    if (! order.has_value() || *order > 1 || ! reader.skip (3) || ! reader.card (4).has_value())
        return std::nullopt;

    reader.msbFirst = *order == 1;
    const auto count = reader.card (4);

    if (! count.has_value())
        return std::nullopt;

    // The count comes from the property and is not trusted for the length: each round consumes at
    // least 12 bytes or returns, so too large a count ends at the first read that fails.
    for (juce::uint32 n = 0; n < *count; ++n)
    {
        const auto type = reader.card (1);
        const auto nameLength = reader.skip (1) ? reader.card (2) : std::nullopt;

        if (! type.has_value() || ! nameLength.has_value())
            return std::nullopt;

        const auto settingName = reader.text (*nameLength);

        // Skips the padding after the name, one byte for a name of 7, then the last-change serial.
        // Settings that are not wanted have to be read through as well, since only their lengths
        // tell where the next one starts.
        if (! settingName.has_value() || ! reader.skip (Reader::padded (*nameLength) - *nameLength) ||
            ! reader.card (4).has_value())
            return std::nullopt;

        if (*type == integerType)
        {
            const auto value = reader.card (4);

            if (! value.has_value())
                return std::nullopt;

            // The cast through int32 restores the sign: 0xFFFFFFFF becomes -1.
            if (*settingName == name)
                return Value{ (int) (juce::int32) *value, std::nullopt };
        }
        else if (*type == stringType)
        {
            const auto length = reader.card (4);
            const auto text = length.has_value() ? reader.text (*length) : std::nullopt;

            if (! text.has_value() || ! reader.skip (Reader::padded (*length) - *length))
                return std::nullopt;

            if (*settingName == name)
                return Value{ std::nullopt, *text };
        }
        else if (*type != colourType || ! reader.skip (8))
        {
            // The length of an unknown type's value is not known, so nothing after it could be
            // found. A colour is stepped over as 8 bytes, four values of two each.
            return std::nullopt;
        }

        // Only a colour can match here, as an integer or string of that name has already returned.
        if (*settingName == name)
            return Value{};
    }

    return std::nullopt;
}

} // namespace

// A missing setting, malformed bytes and a value of another type all give nothing, so callers need
// just one fallback.
std::optional<int> X11DesktopSettings::integerSetting (const juce::MemoryBlock& property, const juce::String& name)
{
    const auto value = settingValue (property, name);
    return value.has_value() ? value->integer : std::nullopt;
}

std::optional<juce::String> X11DesktopSettings::stringSetting (const juce::MemoryBlock& property,
                                                               const juce::String& name)
{
    const auto value = settingValue (property, name);
    return value.has_value() ? value->string : std::nullopt;
}

struct X11DesktopSettings::Connection final
{
    Connection (X11Connection& shared, X11DesktopSettings& desktop)
        : x (shared)
        , atoms (shared.atoms())
        , reports (shared)
    {
        // Without a display nothing is subscribed, and resources() and settings() return empty
        // results.
        display = x.get();

        if (display == nullptr)
            return;

        root = DefaultRootWindow (display);
        x.selectInput (root, PropertyChangeMask);
        reports.listen (PropertyNotify, root, atoms.resourceManager);
        owner = XGetSelectionOwner (display, atoms.xsettingsSelection);

        if (owner != None)
        {
            // The property mask brings changes to the settings, the structure mask the
            // DestroyNotify that tells of the manager's end.
            x.selectInput (owner, PropertyChangeMask | StructureNotifyMask);
            reports.listen (PropertyNotify, owner, atoms.xsettingsSettings);
            // This handler runs while events are being dispatched, before onEventsRead, so
            // settingsChanged() already finds no owner and reads an empty block.
            reports.listen (DestroyNotify, owner, X11Connection::anyAtom, [this] (XEvent&) { ownerGone(); });
        }

        // A report that arrives while the properties are read comes in the
        // next round.
        reports.onEventsRead = [&desktop] { desktop.settingsChanged(); };
    }

    void ownerGone()
    {
        // The owner's id is needed for all three calls, so it is cleared last. The connection
        // calls a copy of the handler, which lets the match be erased while that handler runs.
        reports.stopListening (PropertyNotify, owner);
        reports.stopListening (DestroyNotify, owner);
        x.forgetWindow (owner);
        owner = None;
    }

    /** The text of the root window's resources; empty without any. */
    juce::String resources()
    {
        juce::String text;

        if (display == nullptr)
            return text;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        // The length is counted in 4-byte units and is large enough to ask for the whole text in
        // one request.
        if (XGetWindowProperty (display, root, atoms.resourceManager, 0, LONG_MAX / 4, False, XA_STRING, &type, &format,
                                &count, &remaining, &data) == Success &&
            format == 8 && data != nullptr)
            text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);

        if (data != nullptr)
            XFree (data);

        return text;
    }

    /** The manager's property as it is now; empty without a manager. */
    juce::MemoryBlock settings()
    {
        juce::MemoryBlock block;

        if (display == nullptr || owner == None)
            return block;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        // The property's type is left open; what counts is format 8, plain bytes, because the
        // reader puts the numbers together itself.
        if (XGetWindowProperty (display, owner, atoms.xsettingsSettings, 0, LONG_MAX / 4, False, AnyPropertyType, &type,
                                &format, &count, &remaining, &data) == Success &&
            format == 8 && data != nullptr)
            block.append (data, count);

        if (data != nullptr)
            XFree (data);

        return block;
    }

    X11Connection& x;
    const X11Atoms& atoms;
    X11Connection::Subscription reports;
    ::Display* display = nullptr;
    ::Window owner = None, root = None;
};

X11DesktopSettings::X11DesktopSettings (X11Connection& shared)
    : connection (std::make_unique<Connection> (shared, *this))
{
    // The subscription already exists at this point, so a change made during these reads is
    // reported later and compared in settingsChanged(). The first values are stored without
    // calling back.
    animations = readAnimationsWanted();
    desktopScale = readScale();
    theme = readThemeName();
}

X11DesktopSettings::~X11DesktopSettings() = default;

bool X11DesktopSettings::readAnimationsWanted()
{
    // Animations count as wanted unless the setting is an integer 0; a missing or unreadable one
    // falls back to 1.
    return integerSetting (connection->settings(), "Gtk/EnableAnimations").value_or (1) != 0;
}

juce::String X11DesktopSettings::readThemeName()
{
    return stringSetting (connection->settings(), "Net/ThemeName").value_or (juce::String());
}

std::optional<double> X11DesktopSettings::readScale()
{
    // One fetch serves all three settings, so they come from the same state of the property. Those
    // that are missing stay empty, and DesktopScaleRules makes the scale from what is there.
    const auto settings = connection->settings();
    DesktopScaleRules::Published published;
    published.windowScalingFactor = integerSetting (settings, "Gdk/WindowScalingFactor");
    published.xftDpi = integerSetting (settings, "Xft/DPI");
    published.unscaledDpi = integerSetting (settings, "Gdk/UnscaledDPI");
    published.resourceDpi = DesktopScaleRules::resourceDpiOf (connection->resources());
    return DesktopScaleRules::scaleOf (published);
}

void X11DesktopSettings::settingsChanged()
{
    const auto now = readAnimationsWanted();
    const auto scaleNow = readScale();

    // All three values are read before the first callback. Each is stored just before its own
    // callback, so desktopScale and animations still hold their old values while onThemeNameChange
    // runs.
    if (auto themeNow = readThemeName(); themeNow != theme)
    {
        theme = std::move (themeNow);

        if (onThemeNameChange)
            onThemeNameChange();
    }

    // Both sides are optional, so a scale that appears or disappears counts as a change too.
    if (scaleNow != desktopScale)
    {
        desktopScale = scaleNow;

        if (onScaleChange)
            onScaleChange();
    }

    // A report does not say which setting changed, so an unchanged switch is usual here, for
    // instance after a new theme name.
    if (now == animations)
        return;

    animations = now;

    if (onChange)
        onChange (animations);
}

} // namespace VELMOR
