// The library's own global allocation and release operators, over the
// platform allocator. Linked into the shared library only: the library's
// symbols (and the statically linked C++ runtime's) stay hidden, so these
// operators serve the library's code alone and the host's are untouched.
#include <cstddef>
#include <cstdint>
#include <new>

#include "qorapal/tMemory.h"

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __freeres() noexcept; // the C++ runtime's release of its own pools
} // namespace __gnu_cxx
#endif

namespace {

using nQORAPAL000::allocate;
using nQORAPAL000::release;

// Alignment every block of the platform allocator has.
const size_t kGuaranteedAlignment = sizeof(void*) == 4 ? 8 : 16;

void* allocateOrNull(size_t a_Size) noexcept
{
    tStatus l_Status; // the detail is dropped: only null matters here
    return allocate(a_Size, l_Status);
}

void* allocateOrThrow(size_t a_Size)
{
    void* l_pBlock = allocateOrNull(a_Size);
    if (l_pBlock == nullptr) {
        throw std::bad_alloc();
    }
    return l_pBlock;
}

// Over-aligned blocks: the platform block is kept in the word just below
// the aligned address.
void* allocateAlignedOrNull(size_t a_Size, std::align_val_t a_Alignment) noexcept
{
    size_t l_Alignment = static_cast<size_t>(a_Alignment);
    if (l_Alignment <= kGuaranteedAlignment) {
        return allocateOrNull(a_Size);
    }
    size_t l_Extra = l_Alignment + sizeof(void*);
    if (a_Size > SIZE_MAX - l_Extra) {
        return nullptr;
    }
    void* l_pBlock = allocateOrNull(a_Size + l_Extra);
    if (l_pBlock == nullptr) {
        return nullptr;
    }
    uintptr_t l_Address = reinterpret_cast<uintptr_t>(l_pBlock) + sizeof(void*);
    l_Address = (l_Address + l_Alignment - 1) & ~(static_cast<uintptr_t>(l_Alignment) - 1);
    reinterpret_cast<void**>(l_Address)[-1] = l_pBlock;
    return reinterpret_cast<void*>(l_Address);
}

void* allocateAlignedOrThrow(size_t a_Size, std::align_val_t a_Alignment)
{
    void* l_pBlock = allocateAlignedOrNull(a_Size, a_Alignment);
    if (l_pBlock == nullptr) {
        throw std::bad_alloc();
    }
    return l_pBlock;
}

void releaseAligned(void* a_pAddress, std::align_val_t a_Alignment) noexcept
{
    if (a_pAddress == nullptr) {
        return;
    }
    if (static_cast<size_t>(a_Alignment) <= kGuaranteedAlignment) {
        release(a_pAddress);
        return;
    }
    release(static_cast<void**>(a_pAddress)[-1]);
}

#if defined(__GLIBCXX__)
// The statically linked C++ runtime takes an emergency pool for exceptions
// from malloc when the library is loaded; it is given back when the library
// is unloaded, so that a host that loads and unloads it loses nothing.
struct tRuntimePoolRelease {
    ~tRuntimePoolRelease() { __gnu_cxx::__freeres(); }
};
tRuntimePoolRelease s_RuntimePoolRelease;
#endif

} // namespace

void* operator new(size_t a_Size)
{
    return allocateOrThrow(a_Size);
}

void* operator new[](size_t a_Size)
{
    return allocateOrThrow(a_Size);
}

void* operator new(size_t a_Size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(a_Size);
}

void* operator new[](size_t a_Size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(a_Size);
}

void* operator new(size_t a_Size, std::align_val_t a_Alignment)
{
    return allocateAlignedOrThrow(a_Size, a_Alignment);
}

void* operator new[](size_t a_Size, std::align_val_t a_Alignment)
{
    return allocateAlignedOrThrow(a_Size, a_Alignment);
}

void* operator new(size_t a_Size, std::align_val_t a_Alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull(a_Size, a_Alignment);
}

void* operator new[](size_t a_Size, std::align_val_t a_Alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull(a_Size, a_Alignment);
}

void operator delete(void* a_pAddress) noexcept
{
    release(a_pAddress);
}

void operator delete[](void* a_pAddress) noexcept
{
    release(a_pAddress);
}

void operator delete(void* a_pAddress, const std::nothrow_t&) noexcept
{
    release(a_pAddress);
}

void operator delete[](void* a_pAddress, const std::nothrow_t&) noexcept
{
    release(a_pAddress);
}

void operator delete(void* a_pAddress, size_t) noexcept
{
    release(a_pAddress);
}

void operator delete[](void* a_pAddress, size_t) noexcept
{
    release(a_pAddress);
}

void operator delete(void* a_pAddress, std::align_val_t a_Alignment) noexcept
{
    releaseAligned(a_pAddress, a_Alignment);
}

void operator delete[](void* a_pAddress, std::align_val_t a_Alignment) noexcept
{
    releaseAligned(a_pAddress, a_Alignment);
}

void operator delete(void* a_pAddress, size_t, std::align_val_t a_Alignment) noexcept
{
    releaseAligned(a_pAddress, a_Alignment);
}

void operator delete[](void* a_pAddress, size_t, std::align_val_t a_Alignment) noexcept
{
    releaseAligned(a_pAddress, a_Alignment);
}

void operator delete(void* a_pAddress, std::align_val_t a_Alignment, const std::nothrow_t&) noexcept
{
    releaseAligned(a_pAddress, a_Alignment);
}

void operator delete[](void* a_pAddress, std::align_val_t a_Alignment, const std::nothrow_t&) noexcept
{
    releaseAligned(a_pAddress, a_Alignment);
}
