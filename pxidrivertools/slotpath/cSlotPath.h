// A PCI slot path: a root number and an ordered chain of one-byte hops, read
// from and printed as text of the form MR00:1C,00. Driver tools.
#ifndef QORPXITRM_PXIDRIVERTOOLS_SLOTPATH_CSLOTPATH_H
#define QORPXITRM_PXIDRIVERTOOLS_SLOTPATH_CSLOTPATH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qorapal/tStatus.h"

namespace nQorPxiDriverTools_1_0 {

class cTextBuffer;

// Hops are opaque bytes: the path is parsed, copied, compared, shortened and
// printed, never built from bus, device or function numbers.
class cSlotPath {
public:
    // Root 0, no hops.
    cSlotPath() noexcept;
    // Root 0, no hops, then setFromString when a_Status holds no error.
    cSlotPath(const char* a_Text, tStatus& a_Status);
    virtual ~cSlotPath();

    // Replaces root and hops by the parsed text; reading stops at the NUL.
    // Roots: "MR" + hex field + ":", a decimal number + ":", or none (root 0).
    // Hops: two-digit hexadecimal fields separated by ","; anything after a
    // field that is not followed by "," is ignored. A field that is not
    // hexadecimal records -313325; the root and the hops before it stay.
    // A null text reads as the empty text.
    void setFromString(const char* a_Text, tStatus& a_Status);
    // This root := source root; this hops := copies of the source hops.
    // -52000 when memory runs out (this path is then left unchanged).
    void copyFrom(const cSlotPath& a_Source, tStatus& a_Status);
    // True when the roots are equal, this path has fewer hops and this
    // path's hops equal the other's last hops.
    bool isStrictTailOf(const cSlotPath& a_Other) const noexcept;
    // Removes the first hop; an empty path stays empty.
    void removeFirstHop() noexcept;
    // Removes all hops; the root is kept.
    void clear() noexcept;

    // Replaces the buffer's content by the text form, e.g. MR00:1C,00 (a path
    // without hops prints as MR00:). -52000 when the buffer cannot grow.
    void format(cTextBuffer& a_rBuffer, tStatus& a_Status) const;
    // format into a temporary buffer, then assigned to a_rText.
    void toString(std::string& a_rText, tStatus& a_Status) const;

    uint8_t getRoot() const noexcept { return m_Root; }
    void setRoot(uint8_t a_Root) noexcept { m_Root = a_Root; }
    size_t getHopCount() const noexcept { return m_Hops.size(); }
    // Requires: a_Index < getHopCount().
    uint8_t getHop(size_t a_Index) const noexcept { return m_Hops[a_Index]; }
    // Appends a hop at the end; -52000 when memory runs out.
    void appendHop(uint8_t a_Hop, tStatus& a_Status);

private:
    uint8_t m_Root;
    std::vector<uint8_t> m_Hops; // first hop first
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_SLOTPATH_CSLOTPATH_H
