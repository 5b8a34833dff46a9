// Win32 backend of the terminal check: GetConsoleMode succeeds only for a
// console handle (not for a pipe or a file).
#include "qorapal/tConsole.h"

#include <windows.h>

namespace nQORAPAL000 {

bool isTerminal(tStandardStream a_Stream) noexcept
{
    HANDLE l_Handle = GetStdHandle(a_Stream == kStandardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD l_Mode = 0;
    return l_Handle != nullptr && l_Handle != INVALID_HANDLE_VALUE && GetConsoleMode(l_Handle, &l_Mode) != 0;
}

} // namespace nQORAPAL000
