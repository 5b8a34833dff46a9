// A POSIX thread that the test cancels with pthread_cancel (deferred
// cancellation, the default), for the checks that the library holds a
// cancellation off until its call returns. Test support, POSIX only.
#ifndef QORPXITRM_TESTS_SUPPORT_TCANCELLABLETHREAD_H
#define QORPXITRM_TESTS_SUPPORT_TCANCELLABLETHREAD_H

#include <functional>

namespace nQorTest {

class tCancellableThread {
public:
    // Starts a thread that runs a_Body once, then reaches a cancellation
    // point of its own (pthread_testcancel) before it ends.
    explicit tCancellableThread(std::function<void()> a_Body);
    // Joins a thread still running.
    ~tCancellableThread();
    tCancellableThread(const tCancellableThread&) = delete;
    tCancellableThread& operator=(const tCancellableThread&) = delete;

    bool started() const { return m_Started; }
    // A cancellation point of the calling thread (pthread_testcancel), for
    // a body that runs a loop of calls.
    static void cancellationPoint();
    // Requests the thread's cancellation.
    void cancel();
    // Waits for the thread to end; true when a cancellation ended it.
    bool joinCancelled();

private:
    static void* run(void* a_pSelf);

    std::function<void()> m_Body;
    unsigned long m_Thread; // pthread_t
    bool m_Started;
    bool m_Joined;
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TCANCELLABLETHREAD_H
