// The growable 8-bit text on the driver tools' allocator. Driver tools.
#include "pxidrivertools/containers/cTextBuffer.h"

#include <cstdint>
#include <cstring>

#include "pxidrivertools/containers/cAllocator.h"
#include "qorapal/qorcodes.h"

namespace nQorPxiDriverTools_1_0 {

namespace {

// Text is kept in one owned block that append grows through reserve and the destructor releases.
// Once the block exists, it has room for m_Capacity characters plus a NUL, and m_pData[m_Length]
// is that NUL. Every change of length has to keep this, since data() hands the block out as a C
// string.
const size_t kMinimumCapacity = 127;

} // namespace

cTextBuffer::cTextBuffer() noexcept : m_pData(nullptr), m_Capacity(0), m_Length(0)
{
}

// The members are set before append reads them; if it fails, the buffer stays empty without
// storage and the error is in a_Status.
cTextBuffer::cTextBuffer(const char* a_Text, tStatus& a_Status) noexcept : m_pData(nullptr), m_Capacity(0), m_Length(0)
{
    append(a_Text, a_Status);
}

cTextBuffer::~cTextBuffer()
{
    cAllocator::release(m_pData);
}

void cTextBuffer::clear() noexcept
{
    m_Length = 0;
    if (m_pData != nullptr) {
        m_pData[0] = '\0';
    }
}

void cTextBuffer::append(const char* a_Text, tStatus& a_Status) noexcept
{
    if (a_Text == nullptr) {
        a_Text = "";
    }
    append(a_Text, a_Text + std::strlen(a_Text), a_Status);
}

void cTextBuffer::append(const char* a_Begin, const char* a_End, tStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return;
    }
    // A null or reversed range counts as empty.
    size_t l_Count = (a_Begin != nullptr && a_End > a_Begin) ? static_cast<size_t>(a_End - a_Begin) : 0;
    // A range inside the own storage is found again by its offset once the
    // storage has moved.
    bool l_Inside = m_pData != nullptr && a_Begin >= m_pData && a_Begin <= m_pData + m_Length;
    size_t l_Offset = l_Inside ? static_cast<size_t>(a_Begin - m_pData) : 0;
    if (l_Count > SIZE_MAX - m_Length) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorUnexpected);
        return;
    }
    // Runs for an empty range too, so a successful append leaves storage behind even when nothing
    // was added.
    reserve(m_Length + l_Count, a_Status);
    if (a_Status.isError() || m_pData == nullptr) {
        return;
    }
    const char* l_pSource = l_Inside ? m_pData + l_Offset : a_Begin;
    if (l_Count != 0) {
        std::memmove(m_pData + m_Length, l_pSource, l_Count);
    }
    m_Length += l_Count;
    m_pData[m_Length] = '\0';
}

void cTextBuffer::erase(size_t a_Position, size_t a_Count) noexcept
{
    if (m_pData == nullptr || a_Position >= m_Length) {
        return;
    }
    size_t l_Remaining = m_Length - a_Position;
    // Clamping also keeps the sum of position and count in range: erasing 100 characters at 2 from
    // "abcdef" removes 4 and leaves "ab".
    if (a_Count > l_Remaining) {
        a_Count = l_Remaining;
    }
    // The tail, its NUL included, moves down over the erased characters.
    std::memmove(m_pData + a_Position, m_pData + a_Position + a_Count, l_Remaining - a_Count + 1);
    m_Length -= a_Count;
}

void cTextBuffer::reserve(size_t a_Capacity, tStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return;
    }
    if (m_pData != nullptr && a_Capacity <= m_Capacity) {
        return;
    }
    size_t l_Capacity = a_Capacity < kMinimumCapacity ? kMinimumCapacity : a_Capacity;
    // Growth by half keeps repeated appends cheap: from 127, a request for 128 gives 190, while
    // one for 300 gives exactly 300. The first comparison below rejects a sum that wrapped.
    size_t l_Grown = m_Capacity + m_Capacity / 2;
    if (l_Grown > m_Capacity && l_Grown >= a_Capacity) {
        l_Capacity = l_Grown;
    }
    // The NUL needs one byte more, and adding it to SIZE_MAX would wrap to 0.
    if (l_Capacity == SIZE_MAX) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorUnexpected);
        return;
    }
    // The old block is released only after the new one is filled, so a failed allocation loses no
    // text.
    char* l_pStorage = cAllocator::allocate(l_Capacity + 1, a_Status);
    if (l_pStorage == nullptr) {
        return;
    }
    if (m_pData != nullptr) {
        std::memcpy(l_pStorage, m_pData, m_Length);
    }
    l_pStorage[m_Length] = '\0';
    cAllocator::release(m_pData);
    m_pData = l_pStorage;
    m_Capacity = l_Capacity;
}

} // namespace nQorPxiDriverTools_1_0

