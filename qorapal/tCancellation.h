// Holds off the cancellation of the calling thread (POSIX pthread_cancel)
// for a scope: no cancellation takes effect inside it, and one requested
// meanwhile acts at the thread's next cancellation point after the scope,
// outside the library. Every exported call runs inside one, so that a
// thread cancelled while it waits for the service lock or writes the
// storage file finishes the call and leaves locks and files consistent.
// Platform layer; backends in posix/ (pthread_setcancelstate) and win32/
// (Win32 threads have no cancellation: nothing to hold off).
#ifndef QORPXITRM_QORAPAL_TCANCELLATION_H
#define QORPXITRM_QORAPAL_TCANCELLATION_H

namespace nQORAPAL000 {

class tCancellationHold {
public:
    // Disables cancellation of the calling thread, keeping its state.
    tCancellationHold() noexcept;
    // Restores the state kept. A thread whose cancellation type is
    // asynchronous is not supported: its pending cancellation would act
    // here, in the middle of the library's own frames.
    ~tCancellationHold();
    tCancellationHold(const tCancellationHold&) = delete;
    tCancellationHold& operator=(const tCancellationHold&) = delete;

private:
    int m_Previous; // the backend's previous state
};

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TCANCELLATION_H
