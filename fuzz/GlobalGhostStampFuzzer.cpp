// The global ghost stamp reader: GlobalGhostFile::readStamp on the fuzzer's bytes.
#include "FuzzedFile.h"

#include "engine/GlobalGhostFile.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    VELMOR::fuzz::useTemporaryHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                 .getChildFile ("VELMOR")
                                 .getChildFile ("Core")
                                 .getChildFile ("global-ghost.json");
    VELMOR::fuzz::put (file, data, size);

    // A stamp is always a finite number, so comparing it is always meaningful.
    if (! std::isfinite (VELMOR::GlobalGhostFile::readStamp (file)))
        std::abort();

    return 0;
}
