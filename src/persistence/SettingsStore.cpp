#include "SettingsStore.h"

#include "persistence/JsonCoordinate.h"
#include "persistence/JsonFile.h"

#include <cmath>
#include <sys/stat.h>

namespace VELMOR
{
namespace
{

/** Below the low bound gives the low bound, else above the high bound gives
    the high bound: the low bound wins when the two cross.
*/
int limitLowFirst (int value, int low, int high)
{
    if (value < low)
        return low;

    return value > high ? high : value;
}

juce::var rectToVar (juce::Rectangle<int> rectangle)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("x", rectangle.getX());
    object->setProperty ("y", rectangle.getY());
    object->setProperty ("width", rectangle.getWidth());
    object->setProperty ("height", rectangle.getHeight());
    return juce::var (object.get());
}

juce::Rectangle<int> rectFromVar (const juce::var& value)
{
    if (! value.isObject())
        return {};

    return { JsonCoordinate::fromVar (value.getProperty ("x", {})),
             JsonCoordinate::fromVar (value.getProperty ("y", {})),
             JsonCoordinate::fromVar (value.getProperty ("width", {})),
             JsonCoordinate::fromVar (value.getProperty ("height", {})) };
}

/** The property as a double when it is a JSON number (integer or not); the
    fallback for any other type, an absent property or a value that is not an
    object.
*/
double numberProperty (const juce::var& object, const juce::Identifier& name, double fallback)
{
    if (! object.isObject())
        return fallback;

    const auto value = object.getProperty (name, {});

    if (value.isInt() || value.isInt64() || value.isDouble())
        return static_cast<double> (value);

    return fallback;
}

/** The property when it is a JSON boolean; the fallback otherwise. */
bool booleanProperty (const juce::var& object, const juce::Identifier& name, bool fallback)
{
    if (! object.isObject())
        return fallback;

    const auto value = object.getProperty (name, {});
    return value.isBool() ? static_cast<bool> (value) : fallback;
}

/** True when a parsed file is a settings file as a copy writes it: an
    object holding a "settings" object.
*/
bool holdsSettings (const juce::var& root)
{
    return root.isObject() && root.getProperty ("settings", {}).isObject();
}

} // namespace

SettingsStore::SettingsStore (const juce::String& applicationIdentifier)
    : file (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                .getChildFile ("VELMOR")
                .getChildFile ("Core")
                .getChildFile (applicationIdentifier.retainCharacters (
                                   "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") +
                               ".json"))
{
}

juce::Rectangle<int> SettingsStore::recoverToDisplays (const SavedPlacement& placement, juce::Rectangle<int> fallback,
                                                       int margin, const DisplayList& displays)
{
    const auto candidate = placement.valid ? placement.bounds : fallback;
    const auto* display = displays.displayFor (candidate);

    if (display == nullptr)
        return fallback;

    const auto area = display->userArea;
    const auto width = juce::jmin (candidate.getWidth(), area.getWidth());
    const auto height = juce::jmin (candidate.getHeight(), area.getHeight());
    const auto x = limitLowFirst (candidate.getX(), area.getX() - width + margin, area.getRight() - margin);
    const auto y = limitLowFirst (candidate.getY(), area.getY(), area.getBottom() - margin);

    return { x, y, width, height };
}

juce::Rectangle<int> SettingsStore::recoverToDisplays (const SavedPlacement& placement, juce::Rectangle<int> fallback,
                                                       int margin)
{
    return recoverToDisplays (placement, fallback, margin, DisplayList::fromDesktop());
}

Settings SettingsStore::settingsFromVar (const juce::var& root)
{
    Settings settings;
    const Settings defaults;

    if (! root.isObject())
        return settings;

    const auto settingsValue = root.getProperty ("settings", {});

    settings.ghostScale = numberProperty (settingsValue, "ghostScale", defaults.ghostScale);
    settings.borderWidth = numberProperty (settingsValue, "borderWidth", defaults.borderWidth);
    settings.borderEnabled = booleanProperty (settingsValue, "borderEnabled", defaults.borderEnabled);
    settings.labelEnabled = booleanProperty (settingsValue, "labelEnabled", defaults.labelEnabled);
    settings.labelFontSize = numberProperty (settingsValue, "labelFontSize", defaults.labelFontSize);
    settings.colorSaturation = numberProperty (settingsValue, "colorSaturation", defaults.colorSaturation);
    settings.colorBrightness = numberProperty (settingsValue, "colorBrightness", defaults.colorBrightness);
    settings.animationEnabled = booleanProperty (settingsValue, "animationEnabled", defaults.animationEnabled);
    settings.pinned = booleanProperty (settingsValue, "pinned", defaults.pinned);
    settings.darkTheme = booleanProperty (settingsValue, "darkTheme", defaults.darkTheme);

    if (settingsValue.isObject())
    {
        const auto colourText = settingsValue.getProperty ("baseColour", {}).toString();

        if (colourText.isNotEmpty())
            settings.baseColour = juce::Colour (static_cast<juce::uint32> (colourText.getHexValue32()));
    }

    return normalised (settings);
}

PersistentState SettingsStore::load() const
{
    return stateFromVar (JsonFile::read (file));
}

PersistentState SettingsStore::stateFromVar (const juce::var& root)
{
    PersistentState state;

    if (! root.isObject())
        return state;

    state.settings = settingsFromVar (root);
    state.visible = placementFromVar (root.getProperty ("visible", {}));
    state.ghost = placementFromVar (root.getProperty ("ghost", {}));
    return state;
}

PersistentState SettingsStore::begin()
{
    seen = identity();
    const auto root = JsonFile::read (file);
    unreadable = ! root.isObject() && JsonFile::isRegularFile (file);

    // A file that cannot be read tells nothing of the user's values; no file
    // at all is a first start, whose values are the defaults.
    known = unreadable ? 0u : allChoices & ~unknownChoicesOf (root);

    const auto state = stateFromVar (root);
    onDisk = state.settings;
    agreed = state.settings;
    saveOwed = false;
    return state;
}

juce::File SettingsStore::getUnreadableCopy() const
{
    return file.getSiblingFile (file.getFileName() + ".unreadable");
}

unsigned SettingsStore::choicesChanged (const Settings& from, const Settings& to)
{
    unsigned changed = 0;

    const auto compare = [&] (auto member, Choice choice)
    {
        if (from.*member != to.*member)
            changed |= choice;
    };

    compare (&Settings::ghostScale, ghostScaleChoice);
    compare (&Settings::borderWidth, borderWidthChoice);
    compare (&Settings::labelFontSize, labelFontSizeChoice);
    compare (&Settings::animationEnabled, animationChoice);
    compare (&Settings::darkTheme, darkThemeChoice);
    compare (&Settings::baseColour, baseColourChoice);
    compare (&Settings::borderEnabled, borderAndLabelChoice);
    compare (&Settings::labelEnabled, borderAndLabelChoice);
    compare (&Settings::pinned, pinChoice);
    return changed;
}

Settings SettingsStore::withChoices (Settings settings, const Settings& from, unsigned choices)
{
    const auto take = [&] (auto member, Choice choice)
    {
        if ((choices & choice) != 0)
            settings.*member = from.*member;
    };

    take (&Settings::ghostScale, ghostScaleChoice);
    take (&Settings::borderWidth, borderWidthChoice);
    take (&Settings::labelFontSize, labelFontSizeChoice);
    take (&Settings::animationEnabled, animationChoice);
    take (&Settings::darkTheme, darkThemeChoice);
    take (&Settings::baseColour, baseColourChoice);
    take (&Settings::borderEnabled, borderAndLabelChoice);
    take (&Settings::labelEnabled, borderAndLabelChoice);
    take (&Settings::pinned, pinChoice);
    return normalised (settings);
}

juce::StringArray SettingsStore::keysOf (unsigned choices)
{
    juce::StringArray keys;

    const auto add = [&] (Choice choice, std::initializer_list<const char*> names)
    {
        if ((choices & choice) != 0)
            for (const auto* name : names)
                keys.add (name);
    };

    add (ghostScaleChoice, { "ghostScale" });
    add (borderWidthChoice, { "borderWidth" });
    add (borderAndLabelChoice, { "borderEnabled", "labelEnabled" });
    add (labelFontSizeChoice, { "labelFontSize" });
    add (animationChoice, { "animationEnabled" });
    add (pinChoice, { "pinned" });
    add (darkThemeChoice, { "darkTheme" });
    add (baseColourChoice, { "baseColour" });
    return keys;
}

unsigned SettingsStore::unknownChoicesOf (const juce::var& root)
{
    const auto* names = root.getProperty (unknownSettingsKey, {}).getArray();
    unsigned unknown = 0;

    if (names == nullptr)
        return unknown;

    for (unsigned choice = 1; (choice & allChoices) != 0; choice <<= 1)
        for (const auto& name : *names)
            if (name.isString() && keysOf (choice).contains (name.toString()))
                unknown |= choice;

    return unknown;
}

Settings SettingsStore::merge (const Settings& base, const Settings& mine, const Settings& theirs)
{
    // Border and label are one choice, or the merge could make one that
    // neither copy made; the pin is always this copy's own.
    return withChoices (theirs, mine, choicesChanged (base, mine) | pinChoice);
}

bool SettingsStore::save (const PersistentState& state, UserInterProcessLock::Wait wait)
{
    const UserInterProcessLock::ScopedLockType scoped (lock, wait);

    if (! scoped.isLocked())
    {
        saveOwed = true;
        return false;
    }

    // Under the lock no other copy replaces the file between this read and
    // the write below.
    rereadIfChanged();

    const auto mine = normalised (state.settings);
    const auto changed = agreed.has_value() ? choicesChanged (*agreed, mine) : allChoices;

    // The text that could not be read may be the user's: only a change made
    // here replaces it, and it is kept beside the file.
    if (unreadable && changed == 0)
    {
        saveOwed = true;
        return false;
    }

    auto merged = state;
    merged.settings = withChoices (onDisk, mine, changed | pinChoice);
    const auto nowKnown = known | changed;

    if (unreadable)
        JsonFile::keepAside (file, getUnreadableCopy());

    // A write that failed (a full disk, something in the file's place) is
    // tried again by the next save, or by refresh() once writeRetryInterval
    // has passed: a change made while the disk is full is saved once there
    // is room again, whatever the user does meanwhile.
    if (! write (merged, allChoices & ~nowKnown))
    {
        writeOwedSince = juce::Time::getMillisecondCounterHiRes();
        return false;
    }

    writeOwedSince.reset();

    onDisk = merged.settings;
    known = nowKnown;
    seen = identity();
    unreadable = false;
    agreed = mine;
    saveOwed = false;
    return true;
}

std::optional<Settings> SettingsStore::refresh (const PersistentState& state)
{
    const auto writeDue =
        writeOwedSince.has_value() && juce::Time::getMillisecondCounterHiRes() - *writeOwedSince >= writeRetryInterval;

    if ((saveOwed || writeDue) && ! save (state))
        return std::nullopt;

    // A file that cannot be read, or has no settings, is no copy's choice.
    if (! rereadIfChanged() || ! agreed.has_value())
        return std::nullopt;

    // What this copy changed and could not save yet stays its own change.
    const auto mine = normalised (state.settings);
    const auto shown = merge (*agreed, mine, onDisk);
    agreed = merge (*agreed, *agreed, onDisk);

    if (shown == mine)
        return std::nullopt;

    return shown;
}

bool SettingsStore::write (const PersistentState& state, unsigned unknownChoices) const
{
    const auto settings = normalised (state.settings);

    juce::DynamicObject::Ptr settingsObject (new juce::DynamicObject());
    settingsObject->setProperty ("ghostScale", settings.ghostScale);
    settingsObject->setProperty ("borderWidth", settings.borderWidth);
    settingsObject->setProperty ("borderEnabled", settings.borderEnabled);
    settingsObject->setProperty ("labelEnabled", settings.labelEnabled);
    settingsObject->setProperty ("labelFontSize", settings.labelFontSize);
    settingsObject->setProperty ("colorSaturation", settings.colorSaturation);
    settingsObject->setProperty ("colorBrightness", settings.colorBrightness);
    settingsObject->setProperty ("animationEnabled", settings.animationEnabled);
    settingsObject->setProperty ("pinned", settings.pinned);
    settingsObject->setProperty ("darkTheme", settings.darkTheme);
    settingsObject->setProperty ("baseColour", juce::String::toHexString (settings.baseColour.getARGB()));

    juce::DynamicObject::Ptr root (new juce::DynamicObject());
    root->setProperty ("schemaVersion", 1);
    root->setProperty ("timingProfile", "K2V-production-2026-08-05");
    root->setProperty ("settings", juce::var (settingsObject.get()));
    root->setProperty ("visible", placementToVar (state.visible));
    root->setProperty ("ghost", placementToVar (state.ghost));

    // Every key is written, so that any reader finds a whole file; those
    // that hold defaults only are named, for the copies that know better.
    if (unknownChoices != 0)
    {
        juce::Array<juce::var> names;

        for (const auto& key : keysOf (unknownChoices))
            names.add (key);

        root->setProperty (unknownSettingsKey, names);
    }

    // Another copy starting up never finds the file missing and falls back to
    // the defaults; copies saving at the same moment (all of them ghost
    // together on a global command) never mix their texts; the user's
    // settings survive a power cut.
    return JsonFile::write (file, juce::var (root.get()), JsonFile::Durability::synced);
}

bool SettingsStore::rereadIfChanged()
{
    const auto current = identity();

    if (current == seen)
        return ! unreadable;

    seen = current;
    const auto root = JsonFile::read (file);
    unreadable = ! root.isObject() && JsonFile::isRegularFile (file);

    if (! holdsSettings (root))
        return false;

    // Values the file holds only as defaults of a copy that could not read
    // it are no copy's choice: this copy keeps what it knew, and owes the
    // file its own values of those.
    const auto fileKnows = allChoices & ~unknownChoicesOf (root);
    onDisk = withChoices (onDisk, settingsFromVar (root), fileKnows);

    if ((known & ~fileKnows) != 0)
        saveOwed = true;

    known |= fileKnows;
    return true;
}

SettingsStore::FileIdentity SettingsStore::identity() const
{
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return { static_cast<juce::uint64> (info.st_dev), static_cast<juce::uint64> (info.st_ino),
             static_cast<juce::int64> (info.st_size),
             static_cast<juce::int64> (info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
             static_cast<juce::int64> (info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec };
}

bool SettingsStore::FileIdentity::operator== (const FileIdentity& other) const
{
    return device == other.device && inode == other.inode && size == other.size && modified == other.modified &&
           changed == other.changed;
}

juce::var SettingsStore::placementToVar (const SavedPlacement& placement)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("valid", placement.valid);
    object->setProperty ("bounds", rectToVar (placement.bounds));
    object->setProperty ("displayBounds", rectToVar (placement.displayBounds));
    object->setProperty ("displayScale", placement.displayScale);
    return juce::var (object.get());
}

SavedPlacement SettingsStore::placementFromVar (const juce::var& value)
{
    SavedPlacement placement;

    if (! value.isObject())
        return placement;

    placement.valid = static_cast<bool> (value.getProperty ("valid", {}));
    placement.bounds = rectFromVar (value.getProperty ("bounds", {}));
    placement.displayBounds = rectFromVar (value.getProperty ("displayBounds", {}));
    placement.displayScale = numberProperty (value, "displayScale", 1.0);
    placement.valid = placement.valid && placement.bounds.getWidth() > 0 && placement.bounds.getHeight() > 0;
    return placement;
}

} // namespace VELMOR
