// Threads: the work interface and the controller that owns one OS thread.
// Platform layer; backends in posix/ and win32/.
#ifndef QORPXITRM_QORAPAL_TTHREAD_H
#define QORPXITRM_QORAPAL_TTHREAD_H

#include <cstdint>

#include "qorapal/tStatus.h"

namespace nQORAPAL000 {

class iThread {
public:
    virtual ~iThread() {}
    virtual void Run() = 0; // executed on the new thread
};

struct tThreadImpl; // OS handle, defined by the backend

class tThreadController {
public:
    tThreadController() noexcept;
    // Closes the thread handle when one is held; does not wait.
    virtual ~tThreadController();
    tThreadController(const tThreadController&) = delete;
    tThreadController& operator=(const tThreadController&) = delete;

    // Starts a thread running a_rWork.Run(): -52016 when this controller
    // already started one, -52008 when the thread cannot be created or set
    // to normal priority. Names the thread "qorpxitrm".
    void Start(iThread& a_rWork, tStatus& a_Status) noexcept;
    // Waits for the started thread to end (no time limit). No-op without one.
    void Join() noexcept;
    bool IsStarted() const noexcept { return m_Started; }

private:
    uint32_t m_ThreadId;
    iThread* m_pWork;        // not owned
    tThreadImpl* m_pHandle;  // null when none
    bool m_Started;
    bool m_Created;
};

// Suspends the calling thread.
void sleepMilliseconds(uint32_t a_Milliseconds) noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TTHREAD_H
