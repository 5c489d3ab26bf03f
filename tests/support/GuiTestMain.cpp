#include "PerTestHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{

/** JUCE's GUI side is initialised once per test binary, when the tests start
    (not when ctest merely lists them); the tests run on the message thread.
*/
class JuceEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Run JUCE as the application does: as a standalone app, which makes
        // it install its X error handlers (a fresh X server without a window
        // manager lacks atoms such as WM_STATE, and Xlib's default handler
        // would end the process on the first such error).
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    ::testing::UnitTest::GetInstance()->listeners().Append (new VELMOR::test::PerTestHome());
    return RUN_ALL_TESTS();
}
