// The real-time executive's extension services, found at run time in the
// module "ph_exec.exe". Platform layer.
#ifndef QORPXITRM_QORAPAL_TEXTENSIONSERVICES_H
#define QORPXITRM_QORAPAL_TEXTENSIONSERVICES_H

#include <cstdint>

namespace nQORAPAL000 {

enum tExtensionFunction : uint32_t {
    kPrepareMemory = 10,
    kUnprepareMemory = 14,
    kAllocateMemory = 20,
    kReleaseMemory = 21
};

// The request block handed to "EtsRTSimulatorServiceIOCTL"(2001, 2001, block).
// On the 32-bit target every field is one 32-bit word: function, three
// reserved words, argument, result, one reserved word (28 bytes). On a 64-bit
// target the argument and result fields are pointer-sized and naturally
// aligned, so that they can carry an address: offsets 0, 4, 16, 24, 32 and 40
// bytes in all. The executive (and its stand-in) uses the same definition.
struct tExtensionRequest {
    uint32_t function;
    uint32_t reserved[3]; // not set
    void* argument;       // the function's argument block
    uintptr_t result;     // written by the service
    uint32_t reserved2;   // not set
};

// The argument block of functions 10, 14, 20 and 21: (address, size), or
// (size, 0) for function 20. Pointer-sized words, 32-bit on the 32-bit target.
struct tExtensionArgument {
    uintptr_t first;
    uintptr_t second;
};

// "ph_exec.exe" with "EtsGetUDFVersion" returning non-zero; computed once.
bool extensionServicesAvailable() noexcept;
// Calls "EtsRTSimulatorServiceIOCTL"(2001, 2001, block) and returns the
// block's result; 0 when the entry point is absent (looked up once).
uintptr_t callExtensionService(uint32_t a_Function, void* a_pArgument) noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TEXTENSIONSERVICES_H
