#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VELMOR
{

class AtspiBackend;
class MainWindow;
class TerminationSignalWatcher;

/** The application object: owns the one main window and what a screen
    reader sees of it. Every launch runs a full copy; copies coordinate only
    through their shared files.
*/
class VELMORApplication final : public juce::JUCEApplication
{
public:
    VELMORApplication();
    ~VELMORApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<AtspiBackend> accessibility;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<TerminationSignalWatcher> terminationWatcher;
};

} // namespace VELMOR
