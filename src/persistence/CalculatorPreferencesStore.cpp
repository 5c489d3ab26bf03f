/*
 * Turns the preferences into a JSON object and back, and merges on save so that a copy does not
 * overwrite values it could not read. begin() sets the baseline that save() compares with, and
 * each successful write moves that baseline forward. Without begin() there is no baseline, so both
 * values count as changed and are written.
 */
#include "CalculatorPreferencesStore.h"

#include "persistence/JsonFile.h"

namespace VELMOR
{
namespace
{

CalculatorPreferences preferencesFromVar (const juce::var& root)
{
    CalculatorPreferences preferences;
    const auto* object = root.getDynamicObject();

    if (object == nullptr)
        return preferences;

    // Without this check an absent key would read as a void var, which converts to false and would
    // lose the default of true.
    if (object->hasProperty ("previousDisplay"))
        preferences.previousDisplay = static_cast<bool> (object->getProperty ("previousDisplay"));

    if (object->hasProperty ("lastDisplay"))
        preferences.lastDisplay = object->getProperty ("lastDisplay").toString();

    return preferences;
}

} // namespace

CalculatorPreferencesStore::CalculatorPreferencesStore()
    : CalculatorPreferencesStore (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                      .getChildFile ("VELMOR")
                                      .getChildFile ("Calculator")
                                      .getChildFile ("org.velmor.calculator.json"))
{
}

CalculatorPreferencesStore::CalculatorPreferencesStore (juce::File fileToUse)
    : file (std::move (fileToUse))
{
}

CalculatorPreferences CalculatorPreferencesStore::load() const
{
    return preferencesFromVar (JsonFile::read (file));
}

CalculatorPreferences CalculatorPreferencesStore::begin()
{
    const auto root = JsonFile::read (file);
    // An absent file counts as known, as the defaults then hide nothing of the user's.
    const auto known = root.isObject() || ! JsonFile::isRegularFile (file);

    knowsPreviousDisplay = knowsLastDisplay = known;
    agreed = preferencesFromVar (root);
    return *agreed;
}

juce::File CalculatorPreferencesStore::getUnreadableCopy() const
{
    return file.getSiblingFile (file.getFileName() + ".unreadable");
}

void CalculatorPreferencesStore::save (const CalculatorPreferences& preferences)
{
    const auto previousDisplayChanged = ! agreed.has_value() || preferences.previousDisplay != agreed->previousDisplay;
    const auto lastDisplayChanged = ! agreed.has_value() || preferences.lastDisplay != agreed->lastDisplay;

    // Read again because the file may have become readable since begin(); unknown values are
    // merged from this text.
    const auto current = JsonFile::read (file);
    const auto unreadable = ! current.isObject() && JsonFile::isRegularFile (file);

    // The text that could not be read may be the user's: only a change made
    // here replaces it.
    if (unreadable && ! previousDisplayChanged && ! lastDisplayChanged)
        return;

    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("version", 1);

    // A value this copy never knew and did not change is the file's, if it has one.
    const auto put = [&] (const char* key, bool ours, const juce::var& value)
    {
        // If begin() failed and only the display changed, to "7", lastDisplay is written as "7"
        // while previousDisplay is copied from the file or left out.
        if (ours)
            object->setProperty (key, value);
        else if (current.hasProperty (key))
            object->setProperty (key, current.getProperty (key, {}));
    };

    put ("previousDisplay", knowsPreviousDisplay || previousDisplayChanged, preferences.previousDisplay);
    put ("lastDisplay", knowsLastDisplay || lastDisplayChanged, preferences.lastDisplay);

    // Must come before the write, which replaces the old text.
    if (unreadable)
        JsonFile::keepAside (file, getUnreadableCopy());

    // After a failure the baseline stays, so the next save still sees the change and tries again.
    if (! JsonFile::write (file, juce::var (object.get()), JsonFile::Durability::synced))
        return;

    agreed = preferences;
    // A value merely copied from the file stays unknown, so later saves keep taking it from there.
    knowsPreviousDisplay = knowsPreviousDisplay || previousDisplayChanged;
    knowsLastDisplay = knowsLastDisplay || lastDisplayChanged;
}

} // namespace VELMOR
