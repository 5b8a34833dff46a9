// POSIX backend of the cancellation hold: pthread_setcancelstate. Restoring
// an enabled state does not act on a pending deferred cancellation; the
// thread's next cancellation point, in the caller's code, does.
#include "qorapal/tCancellation.h"

#include <pthread.h>

namespace nQORAPAL000 {

tCancellationHold::tCancellationHold() noexcept : m_Previous(PTHREAD_CANCEL_ENABLE)
{
    (void)pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &m_Previous);
}

tCancellationHold::~tCancellationHold()
{
    int l_Ignored = 0;
    (void)pthread_setcancelstate(m_Previous, &l_Ignored);
}

} // namespace nQORAPAL000
