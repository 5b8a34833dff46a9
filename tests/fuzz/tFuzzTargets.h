// The fuzz targets: each feeds one input to one reader of the library and
// checks what must hold whatever the input. The same functions run under
// libFuzzer (fuzzMain.cpp) and in the normal test suite, which replays the
// seed corpus and every kept finding (tFuzzRegression_test.cpp). Test
// support of the fuzz targets; needs no test framework.
#ifndef QORPXITRM_TESTS_FUZZ_TFUZZTARGETS_H
#define QORPXITRM_TESTS_FUZZ_TFUZZTARGETS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace nQorFuzz {

// Runs one input. Returns the empty text, or a description of the property
// the library broke. Crashes and sanitizer reports are findings as well.
typedef std::string (*tFuzzTarget)(const uint8_t* a_pData, size_t a_Size);

struct tFuzzTargetEntry {
    const char* m_Name; // also the folder name below corpus/ and regressions/
    tFuzzTarget m_Run;
};

// The INI loader (cIniFile, read-only) and every getter on what it loaded.
std::string fuzzIniFile(const uint8_t* a_pData, size_t a_Size);
// The reader of a status's JSON detail text behind fromJsonStatus, and the
// in-place appends on the same text.
std::string fuzzJsonDetail(const uint8_t* a_pData, size_t a_Size);
// Slot path parsing, printing, copying and comparing.
std::string fuzzSlotPath(const uint8_t* a_pData, size_t a_Size);
// The stored-settings configuration built from any storage-file bytes, saved
// and read back.
std::string fuzzStoredSettings(const uint8_t* a_pData, size_t a_Size);
// The manager's conversion of any identification file, on a simulated disk
// with the stand-in PXI query and PCI bridge libraries.
std::string fuzzIdentificationFile(const uint8_t* a_pData, size_t a_Size);
// Admission and lookup of chassis description files (an input holds up to
// four files separated by lines "----").
std::string fuzzChassisDescriptions(const uint8_t* a_pData, size_t a_Size);

// The request decoder of pxitrig serve: a first line "METHOD TARGET", then
// the body.
std::string fuzzApiRequest(const uint8_t* a_pData, size_t a_Size);

// Every target, ended by an entry with a null name.
extern const tFuzzTargetEntry kFuzzTargets[];
// The entry of that name, or null.
const tFuzzTargetEntry* findFuzzTarget(const std::string& a_Name);

} // namespace nQorFuzz

#endif // QORPXITRM_TESTS_FUZZ_TFUZZTARGETS_H
