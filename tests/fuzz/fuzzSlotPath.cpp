// Fuzz target: any text as a slot path, and any two paths compared. The
// input up to its first NUL is one path, the bytes after it a second one.
// Test support of the fuzz targets.
#include <cstring>
#include <string>

#include "fuzz/tFuzzTargets.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "qorpxitrm.h"

namespace nQorFuzz {

namespace {

using nQorPxiDriverTools_1_0::cSlotPath;

// Root and hop count are compared first, so an index below the left count is valid on the right as
// well.
bool samePath(const cSlotPath& a_Left, const cSlotPath& a_Right)
{
    if (a_Left.getRoot() != a_Right.getRoot() || a_Left.getHopCount() != a_Right.getHopCount()) {
        return false;
    }
    for (size_t l_Index = 0; l_Index < a_Left.getHopCount(); ++l_Index) {
        if (a_Left.getHop(l_Index) != a_Right.getHop(l_Index)) {
            return false;
        }
    }
    return true;
}

// isStrictTailOf worked out from the hops themselves.
bool expectedStrictTail(const cSlotPath& a_Tail, const cSlotPath& a_Other)
{
    // Equal lengths fail here, which makes the tail strict and keeps the subtraction below from
    // wrapping.
    if (a_Tail.getRoot() != a_Other.getRoot() || a_Tail.getHopCount() >= a_Other.getHopCount()) {
        return false;
    }
    // Lines the tail up with the end of the longer path: 1 hop against 3 gives offset 2, so hop 0
    // is compared with hop 2. A tail without hops skips the loop and counts as a tail of a longer
    // path with the same root.
    const size_t l_Offset = a_Other.getHopCount() - a_Tail.getHopCount();
    for (size_t l_Index = 0; l_Index < a_Tail.getHopCount(); ++l_Index) {
        if (a_Tail.getHop(l_Index) != a_Other.getHop(l_Offset + l_Index)) {
            return false;
        }
    }
    return true;
}

std::string describe(const cSlotPath& a_Path)
{
    std::string l_Text;
    tStatus l_Status;
    a_Path.toString(l_Text, l_Status);
    return l_Text;
}

// The printed form of a parsed path reads back as the same path.
std::string checkOne(const char* a_pText, cSlotPath& a_rPath)
{
    tStatus l_Status;
    a_rPath.setFromString(a_pText, l_Status);
    // Untranslatable text is a normal outcome for arbitrary input; another error is a finding.
    // After the tolerated error a_rPath must still pass the checks below.
    if (l_Status.isError() && l_Status.code != kQorText_ErrorNoTranslation) {
        return "setFromString recorded " + std::to_string(l_Status.code);
    }
    std::string l_Printed;
    // A status of its own, since l_Status may still hold the tolerated error.
    tStatus l_PrintStatus;
    a_rPath.toString(l_Printed, l_PrintStatus);
    if (l_PrintStatus.isError()) {
        return "toString failed: " + std::to_string(l_PrintStatus.code);
    }
    const size_t l_Hops = a_rPath.getHopCount();
    // Five characters up to the colon, then two per hop and one separator between hops: no hops
    // give 5, and MR02:1C,00 with two hops gives 5 + 3 * 2 - 1 = 10.
    const size_t l_Expected = 5 + (l_Hops == 0 ? 0 : 3 * l_Hops - 1);
    if (l_Printed.size() != l_Expected || l_Printed.compare(0, 2, "MR") != 0 || l_Printed[4] != ':') {
        return "printed form " + l_Printed + " does not have the text form";
    }
    tStatus l_ReadStatus;
    cSlotPath l_Again(l_Printed.c_str(), l_ReadStatus);
    if (l_ReadStatus.isError() || !samePath(l_Again, a_rPath)) {
        return "printed form " + l_Printed + " reads back as " + describe(l_Again) + " (" +
               std::to_string(l_ReadStatus.code) + ")";
    }
    tStatus l_CopyStatus;
    cSlotPath l_Copy;
    l_Copy.copyFrom(a_rPath, l_CopyStatus);
    if (l_CopyStatus.isError() || !samePath(l_Copy, a_rPath)) {
        return "copyFrom changed " + l_Printed;
    }
    if (a_rPath.isStrictTailOf(a_rPath)) {
        return l_Printed + " is a strict tail of itself";
    }
    if (l_Hops > 0) {
        // Only the copy is shortened, so a_rPath keeps its hops for the comparison, which must
        // hold one way and not the other.
        l_Copy.removeFirstHop();
        if (l_Copy.getHopCount() != l_Hops - 1 || !l_Copy.isStrictTailOf(a_rPath) || a_rPath.isStrictTailOf(l_Copy)) {
            return "removing the first hop of " + l_Printed + " does not give a strict tail";
        }
    }
    // Clearing must drop the hops but keep the root.
    l_Copy.clear();
    if (l_Copy.getHopCount() != 0 || l_Copy.getRoot() != a_rPath.getRoot()) {
        return "clear of " + l_Printed + " is wrong";
    }
    return std::string();
}

} // namespace

std::string fuzzSlotPath(const uint8_t* a_pData, size_t a_Size)
{
    const char* l_pBytes = reinterpret_cast<const char*>(a_pData);
    const size_t l_FirstLength = strnlen(l_pBytes, a_Size);
    const std::string l_First(l_pBytes, l_FirstLength);
    // The NUL itself is skipped: 12 bytes with a NUL at index 4 give texts of 4 and 7 bytes.
    // Without a NUL the second text is empty.
    const std::string l_Second = l_FirstLength < a_Size
                                     ? std::string(l_pBytes + l_FirstLength + 1, a_Size - l_FirstLength - 1)
                                     : std::string();
    cSlotPath l_Left;
    std::string l_Failure = checkOne(l_First.c_str(), l_Left);
    if (!l_Failure.empty()) {
        return l_Failure;
    }
    cSlotPath l_Right;
    l_Failure = checkOne(l_Second.c_str(), l_Right);
    if (!l_Failure.empty()) {
        return l_Failure;
    }
    // Asked in both directions, because the relation is not symmetric; the paths are the ones
    // checkOne filled in.
    if (l_Left.isStrictTailOf(l_Right) != expectedStrictTail(l_Left, l_Right) ||
        l_Right.isStrictTailOf(l_Left) != expectedStrictTail(l_Right, l_Left)) {
        return "isStrictTailOf is wrong for " + describe(l_Left) + " and " + describe(l_Right);
    }
    // A path parsed from a text of its own, by the constructor.
    tStatus l_Status;
    cSlotPath l_Built(l_First.c_str(), l_Status);
    if (!samePath(l_Built, l_Left)) {
        return "the constructor and setFromString disagree on " + l_First;
    }
    return std::string();
}

} // namespace nQorFuzz
