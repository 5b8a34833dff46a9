// Win32 backend of the loader: LoadLibraryA, GetProcAddress, FreeLibrary and
// GetModuleHandleA; a failure's detail carries GetLastError. Names with a
// folder part are placed below QOR_RT_ROOT like every system path.
#include "qordynlib/qordynlib.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "qorapal/tFileSystem.h"
#include "qorapal/tStatus.h"
#include "qordynlib/qordynlibFailure.h"

namespace qordynlib {

namespace {

bool hasFolderPart(const char* a_Name) noexcept
{
    bool l_Drive = a_Name[0] != '\0' && a_Name[1] == ':';
    return l_Drive || std::strchr(a_Name, '/') != nullptr || std::strchr(a_Name, '\\') != nullptr;
}

// The name LoadLibraryA is given: a bare name as it stands (the system's
// search order finds it), a path mapped with backslashes.
bool nativeName(const char* a_Name, std::string& a_rNative) noexcept
{
    try {
        a_rNative = hasFolderPart(a_Name) ? nQORAPAL000::mapPath(a_Name) : std::string(a_Name);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

tModule load(const char* a_Path, tJsonStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return nullptr;
    }
    HMODULE l_Module = nullptr;
    DWORD l_Error = ERROR_MOD_NOT_FOUND;
    if (a_Path != nullptr && a_Path[0] != '\0') {
        // A bare name goes to the system as it stands, without allocating.
        std::string l_Native;
        if (!hasFolderPart(a_Path)) {
            l_Module = LoadLibraryA(a_Path);
            l_Error = l_Module == nullptr ? GetLastError() : ERROR_SUCCESS;
        } else if (nativeName(a_Path, l_Native)) {
            uint32_t l_Refusal = ERROR_SUCCESS;
            if (mayLoadFile(a_Path, l_Refusal)) {
                l_Module = LoadLibraryA(l_Native.c_str());
                l_Error = l_Module == nullptr ? GetLastError() : ERROR_SUCCESS;
            } else {
                l_Error = l_Refusal;
            }
        } else {
            l_Error = ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    if (l_Module == nullptr) {
        recordFailure(a_Status, QOR_SITE("qorapalerr_invalidParameter"), "failed to qordynlib_load library", "path",
                      a_Path, l_Error);
    }
    return reinterpret_cast<tModule>(l_Module);
}

tModule loadNativePath(const char* a_NativePath) noexcept
{
    return a_NativePath != nullptr ? reinterpret_cast<tModule>(LoadLibraryA(a_NativePath)) : nullptr;
}

tSymbol symbol(tModule a_Module, const char* a_Name, tJsonStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return nullptr;
    }
    FARPROC l_Address = nullptr;
    DWORD l_Error = ERROR_PROC_NOT_FOUND;
    // A null module would search the executable; it is refused instead.
    if (a_Module != nullptr && a_Name != nullptr) {
        l_Address = GetProcAddress(static_cast<HMODULE>(a_Module), a_Name);
        l_Error = l_Address == nullptr ? GetLastError() : ERROR_SUCCESS;
    }
    if (l_Address == nullptr) {
        recordFailure(a_Status, QOR_SITE("qorapalerr_invalidParameter"), "failed to get symbol", "qordynlib_symbol",
                      a_Name, l_Error);
    }
    return reinterpret_cast<tSymbol>(reinterpret_cast<void (*)()>(l_Address));
}

void unload(tModule a_Module) noexcept
{
    if (a_Module != nullptr) {
        FreeLibrary(static_cast<HMODULE>(a_Module));
    }
}

tModule findLoaded(const char* a_Name) noexcept
{
    if (a_Name == nullptr || a_Name[0] == '\0') {
        return nullptr;
    }
    // GetModuleHandleA takes no reference: the module stays its owner's. A
    // bare name is looked up without allocating: the allocator's own
    // first-use check ("ph_exec.exe") comes here.
    if (!hasFolderPart(a_Name)) {
        return reinterpret_cast<tModule>(GetModuleHandleA(a_Name));
    }
    std::string l_Native;
    if (!nativeName(a_Name, l_Native)) {
        return nullptr;
    }
    return reinterpret_cast<tModule>(GetModuleHandleA(l_Native.c_str()));
}

tSymbol findSymbol(tModule a_Module, const char* a_Name) noexcept
{
    if (a_Module == nullptr || a_Name == nullptr) {
        return nullptr;
    }
    FARPROC l_Address = GetProcAddress(static_cast<HMODULE>(a_Module), a_Name);
    return reinterpret_cast<tSymbol>(reinterpret_cast<void (*)()>(l_Address));
}

} // namespace qordynlib
