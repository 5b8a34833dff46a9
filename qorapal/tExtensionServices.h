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

// "ph_exec.exe" with "EtsGetUDFVersion" returning non-zero; computed once.
bool extensionServicesAvailable() noexcept;
// Calls "EtsRTSimulatorServiceIOCTL"(2001, 2001, block); 0 when absent.
uint32_t callExtensionService(uint32_t a_Function, void* a_pArgument) noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TEXTENSIONSERVICES_H
