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

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "qorapal/qorcodes.h"
#include "qorapal/tExtensionServices.h"

namespace nQORAPAL000 {

namespace {

struct tBlockHeader {
    uint32_t total;    // bytes including the header
    uint8_t prepared;  // 1 when function 10 prepared the block
};

const size_t kHeaderSize = sizeof(void*) == 4 ? 8 : 16;
static_assert(sizeof(tBlockHeader) <= kHeaderSize, "the header fits its room");

// Test hook state: allocations left before the one that fails; 0 = off.
std::atomic<uint32_t> s_FailCountdown(0);
// Test hook state: blocks out.
std::atomic<uint64_t> s_LiveBlocks(0);
// Test hook state: blocks handed out so far and the bytes asked for.
std::atomic<uint64_t> s_Allocations(0);
std::atomic<uint64_t> s_AllocatedBytes(0);

bool injectedFailure() noexcept
{
    uint32_t l_Count = s_FailCountdown.load();
    while (l_Count != 0) {
        if (s_FailCountdown.compare_exchange_weak(l_Count, l_Count - 1)) {
            return l_Count == 1;
        }
    }
    return false;
}

uintptr_t serviceCall(uint32_t a_Function, uintptr_t a_First, uintptr_t a_Second) noexcept
{
    tExtensionArgument l_Argument = {a_First, a_Second};
    return callExtensionService(a_Function, &l_Argument);
}

} // namespace

void* rawAllocate(size_t a_Size, tStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return nullptr;
    }
    void* l_pBlock = nullptr;
    if (!injectedFailure()) {
        if (extensionServicesAvailable()) {
            l_pBlock = reinterpret_cast<void*>(serviceCall(kAllocateMemory, a_Size, 0));
        } else {
            // malloc(0) may answer null; a zero-size request still gets a block.
            l_pBlock = std::malloc(a_Size != 0 ? a_Size : 1);
        }
    }
    if (l_pBlock == nullptr) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorUnexpected);
    } else {
        ++s_LiveBlocks;
        s_Allocations.fetch_add(1, std::memory_order_relaxed);
        s_AllocatedBytes.fetch_add(a_Size, std::memory_order_relaxed);
    }
    return l_pBlock;
}

void rawRelease(void* a_pAddress, size_t a_Size) noexcept
{
    if (a_pAddress == nullptr) {
        return;
    }
    --s_LiveBlocks;
    if (extensionServicesAvailable()) {
        serviceCall(kReleaseMemory, reinterpret_cast<uintptr_t>(a_pAddress), a_Size);
    } else {
        std::free(a_pAddress);
    }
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
        --s_LiveBlocks;
        std::free(a_pAddress);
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

void failAllocationAfter(uint32_t a_Count) noexcept
{
    s_FailCountdown.store(a_Count);
}

uint32_t pendingAllocationFailure() noexcept
{
    return s_FailCountdown.load();
}

uint64_t liveBlockCount() noexcept
{
    return s_LiveBlocks.load();
}

uint64_t allocationCount() noexcept
{
    return s_Allocations.load();
}

uint64_t allocatedBytes() noexcept
{
    return s_AllocatedBytes.load();
}

} // namespace nQORAPAL000
