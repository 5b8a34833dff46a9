// POSIX backend of the terminal check: isatty on the stream's descriptor,
// and the TIOCGWINSZ request for its width.
#include "qorapal/tConsole.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace nQORAPAL000 {

bool isTerminal(tStandardStream a_Stream) noexcept
{
    return isatty(a_Stream == kStandardOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

unsigned terminalColumns(tStandardStream a_Stream) noexcept
{
    const int l_Descriptor = a_Stream == kStandardOutput ? STDOUT_FILENO : STDERR_FILENO;
    struct winsize l_Size = {};
    if (isatty(l_Descriptor) != 1 || ioctl(l_Descriptor, TIOCGWINSZ, &l_Size) != 0) {
        return 0;
    }
    return l_Size.ws_col;
}

} // namespace nQORAPAL000
