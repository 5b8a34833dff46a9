// A growable 8-bit text on the platform allocator. Driver tools.
#ifndef QORPXITRM_PXIDRIVERTOOLS_CONTAINERS_CTEXTBUFFER_H
#define QORPXITRM_PXIDRIVERTOOLS_CONTAINERS_CTEXTBUFFER_H

#include <cstddef>

#include "qorapal/tStatus.h"

namespace nQorPxiDriverTools_1_0 {

class cTextBuffer {
public:
    cTextBuffer() noexcept;
    cTextBuffer(const char* a_Text, tStatus& a_Status) noexcept;
    ~cTextBuffer();
    cTextBuffer(const cTextBuffer&) = delete;
    cTextBuffer& operator=(const cTextBuffer&) = delete;

    void clear() noexcept; // length 0, storage kept
    // Growth failures record -52000 and leave the buffer unchanged.
    void append(const char* a_Text, tStatus& a_Status) noexcept;
    void append(const char* a_Begin, const char* a_End, tStatus& a_Status) noexcept;
    void erase(size_t a_Position, size_t a_Count) noexcept;
    void reserve(size_t a_Capacity, tStatus& a_Status) noexcept;

    const char* data() const noexcept { return m_pData ? m_pData : ""; }
    char* data() noexcept { return m_pData; }
    size_t length() const noexcept { return m_Length; }
    size_t capacity() const noexcept { return m_Capacity; }

private:
    char* m_pData;      // capacity + 1 bytes, NUL-terminated; null before first use
    size_t m_Capacity;
    size_t m_Length;
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_CONTAINERS_CTEXTBUFFER_H
