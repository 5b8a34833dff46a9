// Win32 backend of the terminal check: GetConsoleMode succeeds only for a
// console handle (not for a pipe or a file); GetConsoleScreenBufferInfo
// gives the width of its window.
#include "qorapal/tConsole.h"

#include <windows.h>

namespace nQORAPAL000 {

bool isTerminal(tStandardStream a_Stream) noexcept
{
    HANDLE l_Handle = GetStdHandle(a_Stream == kStandardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD l_Mode = 0;
    return l_Handle != nullptr && l_Handle != INVALID_HANDLE_VALUE && GetConsoleMode(l_Handle, &l_Mode) != 0;
}

unsigned terminalColumns(tStandardStream a_Stream) noexcept
{
    HANDLE l_Handle = GetStdHandle(a_Stream == kStandardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO l_Info;
    if (!isTerminal(a_Stream) || GetConsoleScreenBufferInfo(l_Handle, &l_Info) == 0) {
        return 0;
    }
    return static_cast<unsigned>(l_Info.srWindow.Right - l_Info.srWindow.Left + 1);
}

} // namespace nQORAPAL000
