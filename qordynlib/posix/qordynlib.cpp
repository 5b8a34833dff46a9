// POSIX backend of the loader: dlopen, dlsym, dlclose, and dlopen with
// RTLD_NOLOAD to find a module of the running process. Names with a folder
// part are mapped like every system path; bare names go to dlopen as given.
#include "qordynlib/qordynlib.h"

#include <dlfcn.h>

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

// dlopen with the library-name rule; null on any failure, including want
// of memory while mapping.
void* openModule(const char* a_Name, int a_Flags) noexcept
{
    if (a_Name == nullptr || a_Name[0] == '\0') {
        return nullptr;
    }
    if (!hasFolderPart(a_Name)) {
        return dlopen(a_Name, a_Flags);
    }
    try {
        std::string l_Native = nQORAPAL000::mapPath(a_Name);
        return dlopen(l_Native.c_str(), a_Flags);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

tModule load(const char* a_Path, tJsonStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return nullptr;
    }
    // dlopen has no error number; every failure of its own reads as
    // "module not found".
    uint32_t l_OsCode = kErrorModuleNotFound;
    void* l_pModule = nullptr;
    if (a_Path == nullptr || a_Path[0] == '\0' || !hasFolderPart(a_Path) || mayLoadFile(a_Path, l_OsCode)) {
        l_pModule = openModule(a_Path, RTLD_NOW | RTLD_LOCAL);
    }
    if (l_pModule == nullptr) {
        recordFailure(a_Status, QOR_SITE("qorapalerr_invalidParameter"), "failed to qordynlib_load library", "path",
                      a_Path, l_OsCode);
    }
    return l_pModule;
}

tModule loadNativePath(const char* a_NativePath) noexcept
{
    return a_NativePath != nullptr ? dlopen(a_NativePath, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

tSymbol symbol(tModule a_Module, const char* a_Name, tJsonStatus& a_Status) noexcept
{
    if (a_Status.isError()) {
        return nullptr;
    }
    tSymbol l_Symbol = findSymbol(a_Module, a_Name);
    if (l_Symbol == nullptr) {
        recordFailure(a_Status, QOR_SITE("qorapalerr_invalidParameter"), "failed to get symbol", "qordynlib_symbol",
                      a_Name, kErrorProcedureNotFound);
    }
    return l_Symbol;
}

void unload(tModule a_Module) noexcept
{
    if (a_Module != nullptr) {
        dlclose(a_Module);
    }
}

tModule findLoaded(const char* a_Name) noexcept
{
    void* l_pModule = openModule(a_Name, RTLD_LAZY | RTLD_NOLOAD);
    if (l_pModule != nullptr) {
        // RTLD_NOLOAD still counts a reference; give it back at once, the
        // module stays loaded by its owner (as GetModuleHandleA takes none).
        dlclose(l_pModule);
    }
    return l_pModule;
}

tSymbol findSymbol(tModule a_Module, const char* a_Name) noexcept
{
    // A null module would search the whole process; it is refused instead.
    if (a_Module == nullptr || a_Name == nullptr) {
        return nullptr;
    }
    void* l_pAddress = dlsym(a_Module, a_Name);
    return reinterpret_cast<tSymbol>(l_pAddress);
}

} // namespace qordynlib
