// Loader code shared by both backends: the structured failure detail.
#include "qordynlib/qordynlibFailure.h"

#include "qorapal/qorcodes.h"
#include "qorapal/tFileSystem.h"
#include "qordynlib/qordynlib.h"
#include "qordynlib/qordynlibImage.h"

namespace qordynlib {

bool mayLoadFile(const char* a_Path, uint32_t& a_rOsCode) noexcept
{
    uint64_t l_Size = 0;
    switch (nQORAPAL000::examineFile(a_Path, l_Size)) {
    case nQORAPAL000::kKindMissing:
        return true;
    case nQORAPAL000::kKindRegular:
        if (l_Size > kMaxLibrarySize) {
            a_rOsCode = kErrorFileTooLarge;
            return false;
        }
        // A file cut short would fault the process inside the system
        // loader; one that is no library of this system is refused as the
        // loader refuses it.
        if (examineLibraryFile(a_Path) != kImageComplete) {
            a_rOsCode = kErrorBadExeFormat;
            return false;
        }
        return true;
    default:
        a_rOsCode = kErrorBadExeFormat;
        return false;
    }
}

void recordFailure(tJsonStatus& a_Status, const tErrorSite& a_Site, const char* a_DebugText, const char* a_Key,
                   const char* a_Value, uint32_t a_OsCode) noexcept
{
    if (!a_Status.setWithSite(kQorPxiTrm_ErrorInvalidParameter, a_Site)) {
        return;
    }
    // Each append grows the buffer through the status's own reallocate; a
    // failed append leaves its cursor null and the remaining pairs dropped.
    tJsonCursor l_Top = qorJsonCursor(a_Status);
    if (l_Top.position == nullptr) {
        return;
    }
    tJsonCursor l_Debug = qorJsonAppendObject(l_Top, "qordynlib_debug");
    if (l_Debug.position == nullptr) {
        return;
    }
    qorJsonAppendString(l_Debug, "debug", a_DebugText);
    if (l_Debug.position != nullptr) {
        qorJsonAppendString(l_Debug, a_Key, a_Value != nullptr ? a_Value : "");
    }
    qorJsonCloseObject(l_Top, l_Debug);
    if (l_Top.position == nullptr) {
        return;
    }
    tJsonCursor l_Error = qorJsonAppendObject(l_Top, "internal_error");
    if (l_Error.position == nullptr) {
        return;
    }
    qorJsonAppendString(l_Error, "api", "win32");
    if (l_Error.position != nullptr) {
        qorJsonAppendUnsigned(l_Error, "code", a_OsCode);
    }
    qorJsonCloseObject(l_Top, l_Error);
}

} // namespace qordynlib
