// The private controller disk of a fuzz target: one folder per process,
// named by QOR_RT_ROOT while a target runs, with helpers that write and
// remove the files a target feeds to the library. Test support of the
// fuzz targets; needs no test framework.
#ifndef QORPXITRM_TESTS_FUZZ_TFUZZDISK_H
#define QORPXITRM_TESTS_FUZZ_TFUZZDISK_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "qorapal/tEnvironment.h"

namespace nQorFuzz {

class tFuzzDisk {
public:
    // The process's disk, created at the first call (in /dev/shm when it
    // exists, else the system's temporary folder) and removed at exit.
    // Every call sets QOR_RT_ROOT to it again.
    static tFuzzDisk& instance();

    const std::string& root() const noexcept { return m_Root; }
    // The native path of a_Relative ('/'-separated) below the root.
    std::string pathOf(const std::string& a_Relative) const;
    // Writes the bytes (parents created); returns the native path.
    std::string writeFile(const std::string& a_Relative, const std::string& a_Bytes) const;
    std::string writeFile(const std::string& a_Relative, const uint8_t* a_pData, size_t a_Size) const;
    // The file's bytes; false when it cannot be read.
    bool readFile(const std::string& a_Relative, std::string& a_rBytes) const;
    bool exists(const std::string& a_Relative) const;
    void removeFile(const std::string& a_Relative) const;
    // Removes the folder's content, keeps the folder.
    void emptyFolder(const std::string& a_Relative) const;

    ~tFuzzDisk();
    tFuzzDisk(const tFuzzDisk&) = delete;
    tFuzzDisk& operator=(const tFuzzDisk&) = delete;

private:
    tFuzzDisk();
    std::string m_Root;
};

// Sets or clears (a_pValue null) an environment variable.
using nQORAPAL000::setEnvironment;

} // namespace nQorFuzz

#endif // QORPXITRM_TESTS_FUZZ_TFUZZDISK_H
