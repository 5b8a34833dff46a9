// errno for a failed Win32 call, as the runtime's own calls leave it, so
// that callers tell a missing file from other failures on both targets.
// Private to the Win32 backend.
#ifndef QORPXITRM_QORAPAL_WIN32_TLASTERROR_H
#define QORPXITRM_QORAPAL_WIN32_TLASTERROR_H

namespace nQORAPAL000 {

// Sets errno from GetLastError().
void setErrnoFromLastError() noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_WIN32_TLASTERROR_H
