#include "CalculatorPreferencesStore.h"

namespace VELMOR
{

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
    CalculatorPreferences preferences;

    if (! file.existsAsFile())
        return preferences;

    const auto root = juce::JSON::parse (file);
    const auto* object = root.getDynamicObject();

    if (object == nullptr)
        return preferences;

    if (object->hasProperty ("previousDisplay"))
        preferences.previousDisplay = static_cast<bool> (object->getProperty ("previousDisplay"));

    if (object->hasProperty ("lastDisplay"))
        preferences.lastDisplay = object->getProperty ("lastDisplay").toString();

    return preferences;
}

void CalculatorPreferencesStore::save (const CalculatorPreferences& preferences) const
{
    if (file.getParentDirectory().createDirectory().failed())
        return;

    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("version", 1);
    object->setProperty ("previousDisplay", preferences.previousDisplay);
    object->setProperty ("lastDisplay", preferences.lastDisplay);

    const auto text = juce::JSON::toString (juce::var (object.get()), true, 15);

    // Every save has a temporary of its own, so copies saving at the same time
    // never write into each other's temporary.
    const auto temporary = file.getSiblingFile (file.getFileName() + ".tmp-" + juce::Uuid().toString());

    if (! temporary.replaceWithText (text, false, false, "\r\n"))
        return;

    // One rename puts the new file in place of the old, so a reader never finds
    // the file missing. A temporary that could not be put in place is of no use
    // to anyone and would pile up with every save.
    if (! temporary.replaceFileIn (file))
        temporary.deleteFile();
}

} // namespace VELMOR
