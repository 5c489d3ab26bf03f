// The settings file reader: SettingsStore::load on the fuzzer's bytes.
#include "FuzzedFile.h"

#include "persistence/SettingsStore.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    VELMOR::fuzz::useTemporaryHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const VELMOR::SettingsStore store ("org.velmor.calculator");
    VELMOR::fuzz::put (store.getFile(), data, size);

    const auto state = store.load();

    // What was read always comes out normalised.
    if (! (state.settings == VELMOR::normalised (state.settings)))
        std::abort();

    return 0;
}
