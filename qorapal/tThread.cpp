// The thread controller's start sequence and the thread body, shared by
// both backends; the OS calls sit behind tThreadBackend.h.
#include "qorapal/tThread.h"

#include "qorapal/qorcodes.h"
#include "qorapal/tThreadBackend.h"

namespace nQORAPAL000 {

namespace {
const char* const kThreadDebugName = "qorpxitrm";
} // namespace

void threadEntry(iThread* a_pWork) noexcept
{
    // No exception may leave a thread: an escaping one would end the process.
    try {
        a_pWork->Run();
    } catch (...) {
    }
}

tThreadController::tThreadController() noexcept
    : m_ThreadId(0), m_pWork(nullptr), m_pHandle(nullptr), m_Started(false), m_Created(false)
{
}

tThreadController::~tThreadController()
{
    if (m_pHandle != nullptr) {
        nThreadBackend::closeThread(m_pHandle);
        m_pHandle = nullptr;
    }
}

void tThreadController::Start(iThread& a_rWork, tStatus& a_Status) noexcept
{
    // Join leaves m_Started set, so a controller that started a thread successfully refuses
    // another Start even after that thread has ended.
    if (m_Started) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorThreadStarted);
        return;
    }
    // A handle without m_Started remains from an earlier Start whose priority step failed; closing
    // it does not stop that thread.
    if (m_pHandle != nullptr) {
        nThreadBackend::closeThread(m_pHandle);
        m_pHandle = nullptr;
        m_ThreadId = 0;
        m_Created = false;
    }
    m_Started = false;
    m_Created = false;
    // An error already in the status prevents creation; a warning does not.
    if (a_Status.isError()) {
        return;
    }

    // Only the pointer is kept, so the work object must outlive the thread, which may run before
    // createThread returns.
    m_pWork = &a_rWork;
    m_pHandle = nThreadBackend::createThread(m_pWork, m_ThreadId);
    if (m_pHandle == nullptr) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorOSFault);
        return;
    }
    m_Created = true;
    if (!nThreadBackend::hasNormalPriority(m_pHandle) && !nThreadBackend::setNormalPriority(m_pHandle)) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorOSFault);
    }
    nThreadBackend::setDebugName(m_pHandle, kThreadDebugName);
    // Errors were excluded above, so one here means the priority failed: the thread runs on, yet
    // IsStarted() gives false.
    m_Started = !a_Status.isError();
    m_Created = m_Started;
}

void tThreadController::Join() noexcept
{
    if (m_pHandle == nullptr) {
        return;
    }
    nThreadBackend::joinThread(m_pHandle);
    // joinThread released the handle; null keeps the destructor from closing it again.
    m_pHandle = nullptr;
    m_Created = false;
}

} // namespace nQORAPAL000
