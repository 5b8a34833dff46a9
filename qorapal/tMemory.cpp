// The platform allocator, shared by both backends: the runtime heap, or the
// executive's extension services with a header before every block.
//
// With extension services every block from allocate() starts with a header:
// the total size including the header (unsigned 32-bit) and a flag byte
// that is 1 when the block was prepared with function 10, padded to 8 bytes
// on 32-bit targets. On 64-bit targets the header is padded to 16 bytes
// instead, so that the address after it keeps the alignment the global
// allocation operator must give; a total above 0xFFFFFFFF is refused on
// both.
#include "qorapal/tMemory.h"

#include <cstdlib>
#include <cstring>

#include "qorapal/qorcodes.h"
#include "qorapal/tExtensionServices.h"
#include "qorapal/tMemoryBlocks.h"
#include "qorapal/tSystemCalls.h"

namespace nQORAPAL000 {

namespace {

struct tBlockHeader {
    uint32_t total;    // bytes including the header
    uint8_t prepared;  // 1 when function 10 prepared the block
};

const size_t kHeaderSize = sizeof(void*) == 4 ? 8 : 16;
static_assert(sizeof(tBlockHeader) <= kHeaderSize, "the header fits its room");

uintptr_t serviceCall(uint32_t a_Function, uintptr_t a_First, uintptr_t a_Second) noexcept
{
    tExtensionArgument l_Argument = {a_First, a_Second};
    return callExtensionService(a_Function, &l_Argument);
}

} // namespace

void* allocateSystemBlock(size_t a_Size) noexcept
{
    if (extensionServicesAvailable()) {
        return reinterpret_cast<void*>(serviceCall(kAllocateMemory, a_Size, 0));
    }
    // malloc(0) may answer null; a zero-size request still gets a block.
    return std::malloc(a_Size != 0 ? a_Size : 1);
}

void releaseSystemBlock(void* a_pBlock, size_t a_Size) noexcept
{
    if (extensionServicesAvailable()) {
        serviceCall(kReleaseMemory, reinterpret_cast<uintptr_t>(a_pBlock), a_Size);
    } else {
        std::free(a_pBlock);
    }
}

void* rawAllocate(size_t a_Size, tStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return nullptr;
    }
    void* const l_pBlock = systemCalls().allocateBlock(a_Size);
    if (l_pBlock == nullptr) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorUnexpected);
    }
    return l_pBlock;
}

void rawRelease(void* a_pAddress, size_t a_Size) noexcept
{
    if (a_pAddress == nullptr) {
        return;
    }
    systemCalls().releaseBlock(a_pAddress, a_Size);
}

void* preparedAllocate(size_t a_Size, tStatus& a_Status) noexcept
{
    void* l_pBlock = rawAllocate(a_Size, a_Status);
    if (l_pBlock != nullptr && extensionServicesAvailable()) {
        if (serviceCall(kPrepareMemory, reinterpret_cast<uintptr_t>(l_pBlock), a_Size) == 0) {
            QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorMemoryPrepare);
            rawRelease(l_pBlock, a_Size);
            l_pBlock = nullptr;
        }
    }
    return l_pBlock;
}

void* allocate(size_t a_Size, tStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return nullptr;
    }
    if (!extensionServicesAvailable()) {
        return rawAllocate(a_Size, a_Status);
    }
    // The total must fit the header's 32-bit size field.
    if (a_Size > static_cast<size_t>(UINT32_MAX) - kHeaderSize) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorUnexpected);
        return nullptr;
    }
    size_t l_Total = a_Size + kHeaderSize;
    unsigned char* l_pBlock = static_cast<unsigned char*>(preparedAllocate(l_Total, a_Status));
    if (l_pBlock == nullptr) {
        return nullptr;
    }
    tBlockHeader l_Header = {};
    l_Header.total = static_cast<uint32_t>(l_Total);
    l_Header.prepared = 1;
    std::memset(l_pBlock, 0, kHeaderSize);
    std::memcpy(l_pBlock, &l_Header, sizeof(l_Header));
    return l_pBlock + kHeaderSize;
}

void release(void* a_pAddress) noexcept
{
    if (a_pAddress == nullptr) {
        return;
    }
    if (!extensionServicesAvailable()) {
        systemCalls().releaseBlock(a_pAddress, 0);
        return;
    }
    unsigned char* l_pBlock = static_cast<unsigned char*>(a_pAddress) - kHeaderSize;
    tBlockHeader l_Header;
    std::memcpy(&l_Header, l_pBlock, sizeof(l_Header));
    if (l_Header.prepared != 0) {
        serviceCall(kUnprepareMemory, reinterpret_cast<uintptr_t>(l_pBlock), l_Header.total);
    }
    rawRelease(l_pBlock, l_Header.total);
}

} // namespace nQORAPAL000
