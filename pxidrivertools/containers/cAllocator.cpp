// The driver tools' allocator over the platform allocator. Driver tools.
#include "pxidrivertools/containers/cAllocator.h"

#include "qorapal/qorcodes.h"
#include "qorapal/tMemory.h"

namespace nQorPxiDriverTools_1_0 {

char* cAllocator::allocate(size_t a_Count, tStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return nullptr;
    }
    // The platform allocator's own record is not kept: the failure is
    // reported as this allocator's.
    tStatus l_Scratch;
    char* l_pStorage = static_cast<char*>(nQORAPAL000::allocate(a_Count, l_Scratch));
    if (l_pStorage == nullptr) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorUnexpected);
    }
    return l_pStorage;
}

void cAllocator::release(char* a_pStorage) noexcept
{
    nQORAPAL000::release(a_pStorage);
}

} // namespace nQorPxiDriverTools_1_0
