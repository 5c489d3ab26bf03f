// The occupancy rows reader: GhostRegistry::readEntries on the fuzzer's bytes.
#include "FuzzedFile.h"

#include "occupancy/GhostRegistry.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    VELMOR::fuzz::useTemporaryHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never destroyed: its destructor would rewrite the files.
    static const auto* registry = new VELMOR::GhostRegistry ("org.velmor.calculator");
    VELMOR::fuzz::put (registry->ghostFile, data, size);

    for (const auto& row : registry->readEntries (registry->ghostFile))
    {
        // Every row kept is usable: an owner and a size within the coordinate limit.
        if (row.owner.isEmpty() || row.bounds.getWidth() <= 0 || row.bounds.getHeight() <= 0 ||
            row.bounds.getRight() > 2 * (1 << 24) || row.bounds.getBottom() > 2 * (1 << 24))
            std::abort();
    }

    return 0;
}
