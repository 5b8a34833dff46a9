// Win32 backend of the cancellation hold: Win32 threads cannot be
// cancelled at a point of their own (TerminateThread ends a thread at once
// and cannot be held off), so there is nothing to hold.
#include "qorapal/tCancellation.h"

namespace nQORAPAL000 {

tCancellationHold::tCancellationHold() noexcept : m_Previous(0)
{
    (void)m_Previous;
}

tCancellationHold::~tCancellationHold()
{
}

} // namespace nQORAPAL000
