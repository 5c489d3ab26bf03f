#pragma once

#include "BareWindow.h"

#include <memory>

namespace VELMOR
{

/** The application object of the bare window program: shows one BareWindow
    until it is told to quit.
*/
class BareWindowApplication final : public juce::JUCEApplication
{
public:
    BareWindowApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

private:
    std::unique_ptr<BareWindow> window;
};

} // namespace VELMOR
