// POSIX threads started, cancelled and joined for the tests. Test support.
#include "support/tCancellableThread.h"

#include <pthread.h>

#include <utility>

namespace nQorTest {

// Wraps one pthread whose handle is kept as an unsigned long, hence this size check. The
// constructor starts the thread, cancel requests its end, and joinCancelled waits and reports how
// it ended; m_Started and m_Joined keep it from being joined twice.
static_assert(sizeof(pthread_t) <= sizeof(unsigned long), "pthread_t is kept in an unsigned long");

tCancellableThread::tCancellableThread(std::function<void()> a_Body)
    : m_Body(std::move(a_Body)), m_Thread(0), m_Started(false), m_Joined(false)
{
    pthread_t l_Thread;
    // The new thread may enter run before this constructor returns; it uses only m_Body, which is
    // already set.
    m_Started = pthread_create(&l_Thread, nullptr, &tCancellableThread::run, this) == 0;
    if (m_Started) {
        m_Thread = static_cast<unsigned long>(l_Thread);
    }
}

tCancellableThread::~tCancellableThread()
{
    if (m_Started && !m_Joined) {
        (void)joinCancelled();
    }
}

void* tCancellableThread::run(void* a_pSelf)
{
    tCancellableThread* const l_pSelf = static_cast<tCancellableThread*>(a_pSelf);
    l_pSelf->m_Body();
    pthread_testcancel();
    return nullptr;
}

void tCancellableThread::cancellationPoint()
{
    pthread_testcancel();
}

void tCancellableThread::cancel()
{
    if (m_Started) {
        (void)pthread_cancel(static_cast<pthread_t>(m_Thread));
    }
}

bool tCancellableThread::joinCancelled()
{
    if (!m_Started || m_Joined) {
        return false;
    }
    void* l_pResult = nullptr;
    m_Joined = pthread_join(static_cast<pthread_t>(m_Thread), &l_pResult) == 0;
    // A thread that ends normally yields the nullptr from run, so the two endings can be told
    // apart.
    return m_Joined && l_pResult == PTHREAD_CANCELED;
}

} // namespace nQorTest
