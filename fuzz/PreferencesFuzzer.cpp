// The calculator preferences reader: CalculatorPreferencesStore::load on the
// fuzzer's bytes.
#include "FuzzedFile.h"

#include "persistence/CalculatorPreferencesStore.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    VELMOR::fuzz::useTemporaryHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Created on the first input, thus after LLVMFuzzerInitialize has moved HOME.
    static const VELMOR::CalculatorPreferencesStore store;
    VELMOR::fuzz::put (store.getFile(), data, size);

    const auto preferences = store.load();
    // Uses the loaded text; a length is never negative, so the result is 0.
    return preferences.lastDisplay.length() >= 0 ? 0 : 1;
}
