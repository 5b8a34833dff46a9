// The dynamic library loader: load a module, look up an entry point, free
// it, find a module of the running process. Failures are recorded with
// -52005 "qorapalerr_invalidParameter" and a structured detail. Backends in
// posix/ and win32/.
#ifndef QORPXITRM_QORDYNLIB_QORDYNLIB_H
#define QORPXITRM_QORDYNLIB_QORDYNLIB_H

#include <cstdint>

#include "qorapal/tJsonStatus.h"

// Calling convention of the entry points of outside libraries loaded here
// (router drivers, other vendors' trigger managers, the PCI bridge and PXI
// query libraries): the C default convention. A binding types the entry
// points it looks up with it.
#if defined(_WIN32)
#define QORDYNLIB_CALL __cdecl
#else
#define QORDYNLIB_CALL
#endif

namespace qordynlib {

typedef void* tModule;

// Largest library file loaded by a path with a folder part. Trigger router
// drivers and the PCI bridge library are well below 1 MB, vendors' trigger
// manager libraries a few MB; 64 MiB leaves a margin of ten and more. A
// larger file, one that is not a regular file, and one that is no whole
// shared object of this system (cut short: qordynlibImage.h) are refused
// with -52005 before the system loader maps it. Bare names, found through
// the system's search path, are handed on as they stand.
const uint64_t kMaxLibrarySize = 64u * 1024u * 1024u;
typedef void (*tSymbol)();

// Null and nothing done when the status already holds an error.
tModule load(const char* a_Path, tJsonStatus& a_Status) noexcept;
tSymbol symbol(tModule a_Module, const char* a_Name, tJsonStatus& a_Status) noexcept;
void unload(tModule a_Module) noexcept;
// The system loader on a native path exactly as given: no path mapping, no
// size or image check, nothing recorded; null on failure. For the
// benchmarks' floors, which measure what those checks cost; the library
// itself always loads through load().
tModule loadNativePath(const char* a_NativePath) noexcept;
// A module already loaded into the process, or null; loads nothing and
// takes no reference (the module stays owned by whoever loaded it).
tModule findLoaded(const char* a_Name) noexcept;
// An entry point of a module, or null; records nothing (for lookups that
// may not allocate, such as the allocator's own first-use checks).
tSymbol findSymbol(tModule a_Module, const char* a_Name) noexcept;

// Typed lookup: qordynlib::symbolAs<tFn>(module, "name", status).
template <class tFunction>
tFunction symbolAs(tModule a_Module, const char* a_Name, tJsonStatus& a_Status) noexcept
{
    return reinterpret_cast<tFunction>(symbol(a_Module, a_Name, a_Status));
}

} // namespace qordynlib

#endif // QORPXITRM_QORDYNLIB_QORDYNLIB_H
