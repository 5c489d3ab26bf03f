// Writes the application icon as PNG files into a hicolor icon theme folder:
// <folder>/<size>x<size>/apps/org.velmor.calculator.png for each size given.

#include "app/ApplicationIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char** argv)
{
    // At least one size is required. Exit code 2 means wrong usage, 1 a failed icon.
    if (argc < 3)
    {
        std::cerr << "usage: velmor-render-icons <hicolor folder> <size>...\n";
        return 2;
    }

    // Has to outlive all the rendering below, so it is held until main returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    // An absolute argument is taken as it is, a relative one from the current folder.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    for (int i = 2; i < argc; ++i)
    {
        const auto size = juce::String (argv[i]).getIntValue();
        const auto image = VELMOR::ApplicationIcon::render (size);
        const auto file = folder.getChildFile (juce::String (size) + "x" + juce::String (size))
                              .getChildFile ("apps")
                              .getChildFile ("org.velmor.calculator.png");

        juce::PNGImageFormat png;
        juce::MemoryOutputStream data;

        // The order matters: the folder must exist and the PNG be encoded before the file is
        // replaced. The first failure ends the run, and sizes written earlier stay.
        if (! image.isValid() || ! file.getParentDirectory().createDirectory() || ! png.writeImageToStream (image, data)
            || ! file.replaceWithData (data.getData(), data.getDataSize()))
        {
            std::cerr << "velmor-render-icons: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
