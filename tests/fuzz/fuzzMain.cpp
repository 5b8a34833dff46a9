// The libFuzzer entry of one fuzz target, chosen at build time by
// QOR_FUZZ_TARGET: a broken property aborts, so that libFuzzer keeps the
// input as a finding. Test support of the fuzz targets.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/tFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_Size)
{
    const std::string l_Failure = nQorFuzz::QOR_FUZZ_TARGET(a_pData, a_Size);
    if (!l_Failure.empty()) {
        std::fprintf(stderr, "qorpxitrm fuzz target %s: %s\n", QOR_FUZZ_TARGET_NAME, l_Failure.c_str());
        std::abort();
    }
    return 0;
}
