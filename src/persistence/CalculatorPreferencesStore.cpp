#include "CalculatorPreferencesStore.h"

#include "persistence/JsonFile.h"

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

    const auto root = JsonFile::read (file);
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
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("version", 1);
    object->setProperty ("previousDisplay", preferences.previousDisplay);
    object->setProperty ("lastDisplay", preferences.lastDisplay);

    JsonFile::write (file, juce::var (object.get()), JsonFile::Durability::synced);
}

} // namespace VELMOR
