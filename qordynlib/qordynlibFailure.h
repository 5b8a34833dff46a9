// The failure detail both loader backends record. Private to qordynlib.
#ifndef QORPXITRM_QORDYNLIB_QORDYNLIBFAILURE_H
#define QORPXITRM_QORDYNLIB_QORDYNLIBFAILURE_H

#include <cstdint>

#include "qorapal/tJsonStatus.h"

namespace qordynlib {

// Win32 codes that both backends report for a failed load or lookup.
const uint32_t kErrorModuleNotFound = 126;
const uint32_t kErrorProcedureNotFound = 127;
// A path that names no regular file (a folder, a FIFO, a device), or a file
// that is no whole shared object of this system (cut short, another format).
const uint32_t kErrorBadExeFormat = 193;
// A file above kMaxLibrarySize.
const uint32_t kErrorFileTooLarge = 223;

// Checks a library path with a folder part before the system loader sees
// it: only a regular file of at most kMaxLibrarySize bytes that is a whole
// shared object of this system is handed on, so that no FIFO or device can
// make the load wait and no file cut short can fault the process. True when the path may be
// loaded (a missing file too: the loader then reports it); otherwise
// a_rOsCode receives the code to report.
bool mayLoadFile(const char* a_Path, uint32_t& a_rOsCode) noexcept;

// Records -52005 "qorapalerr_invalidParameter" at a_Site and, only when the
// code was recorded, appends "qordynlib_debug" {"debug": a_DebugText,
// a_Key: a_Value} and "internal_error" {"api":"win32","code": a_OsCode}.
void recordFailure(tJsonStatus& a_Status, const tErrorSite& a_Site, const char* a_DebugText, const char* a_Key,
                   const char* a_Value, uint32_t a_OsCode) noexcept;

} // namespace qordynlib

#endif // QORPXITRM_QORDYNLIB_QORDYNLIBFAILURE_H
