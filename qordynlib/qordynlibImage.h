// Whether a library file is a whole shared object of this system before the
// system loader maps it: a file cut short (an interrupted copy, a full disk
// during an update) passes the loader's first checks and then faults the
// process (SIGBUS) when a page beyond the file's end is touched. Reads the
// file's headers only. Part of qordynlib.
#ifndef QORPXITRM_QORDYNLIB_QORDYNLIBIMAGE_H
#define QORPXITRM_QORDYNLIB_QORDYNLIBIMAGE_H

#include <cstddef>
#include <cstdint>

namespace qordynlib {

enum tImageFormat {
    kFormatElf, // ELF of the running process' word size (Linux)
    kFormatPe   // PE of the running process' machine (Windows)
};

enum tImageVerdict {
    kImageComplete,  // every header, segment and section lies within the file
    kImageTruncated, // the file ends before something its headers place in it
    kImageForeign    // not a shared object of this format and word size
};

// The format the running system loads.
tImageFormat nativeImageFormat() noexcept;

// Reads a_Size bytes at a_Offset of a file into a_pBuffer; false when the
// file cannot be read there.
typedef bool (*tImageReader)(void* a_pContext, uint64_t a_Offset, void* a_pBuffer, size_t a_Size);

// The verdict on a file of a_FileSize bytes read through a_Read.
tImageVerdict examineImage(tImageFormat a_Format, uint64_t a_FileSize, tImageReader a_Read,
                           void* a_pContext) noexcept;

// The verdict on the library file at the system path a_Path (mapped as
// every path), in this system's format; kImageForeign when it cannot be
// read at all.
tImageVerdict examineLibraryFile(const char* a_Path) noexcept;

} // namespace qordynlib

#endif // QORPXITRM_QORDYNLIB_QORDYNLIBIMAGE_H
