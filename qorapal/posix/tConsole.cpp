// POSIX backend of the terminal check: isatty on the stream's descriptor.
#include "qorapal/tConsole.h"

#include <unistd.h>

namespace nQORAPAL000 {

bool isTerminal(tStandardStream a_Stream) noexcept
{
    return isatty(a_Stream == kStandardOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

} // namespace nQORAPAL000
