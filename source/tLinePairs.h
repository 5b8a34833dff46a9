// The lines one request of the own chassis works on, as (segment, line)
// pairs. Trigger chassis and routing back-ends.
#ifndef QORPXITRM_SOURCE_TLINEPAIRS_H
#define QORPXITRM_SOURCE_TLINEPAIRS_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace nQORPXITRM_4_0_1 {

typedef std::pair<size_t, int32_t> tLinePair; // (segment, line)

// The lines a request works on: in place for up to kInlinePairs of them, in
// a vector beyond, so that a request of a few lines allocates nothing.
class tLinePairs {
public:
    tLinePairs() : m_Size(0) {}
    tLinePairs(const tLinePairs&) = delete;
    tLinePairs& operator=(const tLinePairs&) = delete;

    // Throws std::bad_alloc.
    void push(const tLinePair& a_Pair)
    {
        if (m_More.empty() && m_Size < kInlinePairs) {
            m_Inline[m_Size++] = a_Pair;
            return;
        }
        if (m_More.empty()) {
            m_More.assign(m_Inline, m_Inline + m_Size);
        }
        m_More.push_back(a_Pair);
        ++m_Size;
    }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    const tLinePair& operator[](size_t a_Index) const { return m_More.empty() ? m_Inline[a_Index] : m_More[a_Index]; }

private:
    static const size_t kInlinePairs = 32;
    tLinePair m_Inline[kInlinePairs];
    std::vector<tLinePair> m_More; // all pairs, once there are more than kInlinePairs
    size_t m_Size;
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_TLINEPAIRS_H
