#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry points, defined by each target.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace VELMOR::fuzz
{

/** Points HOME at a fresh folder of its own (in memory when /dev/shm exists),
    so that the readers' files land there and never in a real user's folder.
    Call once, from LLVMFuzzerInitialize.
*/
inline void useTemporaryHome()
{
    const juce::File base ("/dev/shm");
    const auto parent = base.isDirectory() ? base : juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto home = parent.getNonexistentChildFile ("velmor-fuzz-home", {}, false);

    if (home.createDirectory().failed())
        std::abort();

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
}

/** Replaces the file's content with the fuzzer's bytes. */
inline void put (const juce::File& file, const uint8_t* data, size_t size)
{
    if (file.getParentDirectory().createDirectory().failed())
        std::abort();

    auto* stream = std::fopen (file.getFullPathName().toRawUTF8(), "wb");

    if (stream == nullptr || (size > 0 && std::fwrite (data, 1, size, stream) != size) || std::fclose (stream) != 0)
        std::abort();
}

} // namespace VELMOR::fuzz
