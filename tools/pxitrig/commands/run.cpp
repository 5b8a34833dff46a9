// pxitrig run: the script's file opened for the session's runScript, which
// carries out its lines. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace nPxiTrig_1_0 {

bool openScript(const std::string& a_Path, std::ifstream& a_rFile, std::string& a_rError)
{
    namespace fs = std::filesystem;
    if (a_Path == "-") {
        return true;
    }
    const std::string l_Prefix = "cannot read the script " + a_Path + ": ";
    std::error_code l_Error;
    const fs::file_status l_Status = fs::status(a_Path, l_Error);
    if (!fs::exists(l_Status)) {
        a_rError = l_Prefix + "no such file";
        return false;
    }
    if (fs::is_directory(l_Status)) {
        a_rError = l_Prefix + "a folder, not a file";
        return false;
    }
    // A device or a FIFO has no end a script could wait for ("run
    // /dev/zero"): only a regular file is read.
    if (!fs::is_regular_file(l_Status)) {
        a_rError = l_Prefix + "not a regular file (a device, FIFO or socket); 'run -' reads the standard input";
        return false;
    }
    const uintmax_t l_Size = fs::file_size(a_Path, l_Error);
    if (l_Error || l_Size > kMaxScriptBytes) {
        a_rError = l_Prefix + (l_Error ? "its size cannot be read"
                                       : "too large (" + std::to_string(l_Size) + " bytes; a script has at most " +
                                             std::to_string(kMaxScriptBytes) + ")");
        return false;
    }
    a_rFile.open(a_Path.c_str(), std::ios::binary);
    if (!a_rFile.is_open() || !a_rFile) {
        a_rError = l_Prefix + "not readable";
        return false;
    }
    return true;
}

} // namespace nPxiTrig_1_0
