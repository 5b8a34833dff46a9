// Annotations of locks and of what they guard, read by clang's thread-safety
// analysis (-Wthread-safety, on in every clang build): a member named
// QOR_GUARDED_BY(lock) touched without that lock, or a function that
// QOR_REQUIRES(lock) called without it, is a compile error there. Other
// compilers see nothing. Platform layer.
#ifndef QORPXITRM_QORAPAL_TTHREADSAFETY_H
#define QORPXITRM_QORAPAL_TTHREADSAFETY_H

#if defined(__clang__)
#define QOR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QOR_THREAD_ANNOTATION(x)
#endif

// A class whose objects are locks.
#define QOR_CAPABILITY(name) QOR_THREAD_ANNOTATION(capability(name))
// A class whose objects hold a lock for their lifetime.
#define QOR_SCOPED_CAPABILITY QOR_THREAD_ANNOTATION(scoped_lockable)
// A member read or written only under the lock.
#define QOR_GUARDED_BY(lock) QOR_THREAD_ANNOTATION(guarded_by(lock))
// A pointer member whose pointee is touched only under the lock.
#define QOR_PT_GUARDED_BY(lock) QOR_THREAD_ANNOTATION(pt_guarded_by(lock))
// A function its callers call with the locks held.
#define QOR_REQUIRES(...) QOR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes, or gives back, the locks.
#define QOR_ACQUIRE(...) QOR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define QOR_RELEASE(...) QOR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function that ends the program unless the caller holds the lock, so
// that code the analysis cannot follow the lock into (a lambda run by a
// helper) states that it runs under it.
#define QOR_ASSERT_CAPABILITY(lock) QOR_THREAD_ANNOTATION(assert_capability(lock))
// A function that returns a reference to the lock named.
#define QOR_RETURN_CAPABILITY(lock) QOR_THREAD_ANNOTATION(lock_returned(lock))
// Lock order: this lock is taken only after the ones named.
#define QOR_ACQUIRED_AFTER(...) QOR_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
// A function the analysis does not check; the reason stands beside it.
#define QOR_NO_THREAD_SAFETY_ANALYSIS QOR_THREAD_ANNOTATION(no_thread_safety_analysis)

#endif // QORPXITRM_QORAPAL_TTHREADSAFETY_H
