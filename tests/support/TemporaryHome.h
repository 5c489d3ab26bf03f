#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR::test
{

/** Points HOME at a new empty folder for as long as it lives, so that every
    file the program derives from the user's application-data folder lands in
    a place of the test's own. The previous HOME comes back on destruction and
    the folder is deleted with everything in it.
*/
class TemporaryHome final
{
public:
    TemporaryHome();
    ~TemporaryHome();

    /** The temporary home folder. */
    const juce::File& folder() const noexcept { return home; }

    /** The application-data folder as the program sees it under this home. */
    juce::File applicationData() const;

private:
    juce::File home;
    juce::String previousHome;
    bool hadPreviousHome = false;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

} // namespace VELMOR::test
