// What each thread backend (posix/, win32/) supplies to the shared thread
// controller in tThread.cpp. Private to the platform layer.
#ifndef QORPXITRM_QORAPAL_TTHREADBACKEND_H
#define QORPXITRM_QORAPAL_TTHREADBACKEND_H

#include <cstdint>

#include "qorapal/tThread.h"

namespace nQORAPAL000 {

// Defined in tThread.cpp: runs a_pWork->Run() once and swallows every
// exception, so none leaves the thread. Backends start threads here.
void threadEntry(iThread* a_pWork) noexcept;

namespace nThreadBackend {

// Creates a running thread that calls threadEntry(a_pWork); writes its id.
// Null when the thread cannot be created.
tThreadImpl* createThread(iThread* a_pWork, uint32_t& a_rThreadId) noexcept;
// Whether the thread runs at the normal priority; false also when the
// priority cannot be read.
bool hasNormalPriority(tThreadImpl* a_pThread) noexcept;
// Sets the normal priority; false on failure.
bool setNormalPriority(tThreadImpl* a_pThread) noexcept;
// Names the thread for the debugger; failures are ignored.
void setDebugName(tThreadImpl* a_pThread, const char* a_Name) noexcept;
// Releases the handle without waiting; the thread runs on.
void closeThread(tThreadImpl* a_pThread) noexcept;
// Waits for the thread to end, then releases the handle.
void joinThread(tThreadImpl* a_pThread) noexcept;

} // namespace nThreadBackend
} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TTHREADBACKEND_H
