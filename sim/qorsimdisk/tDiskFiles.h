// The file steps of building a disk: a system path's place on the disk,
// the refusal of what is not a regular file there, the safe write, and the
// bounded read of a system file of the host. Each failure throws a
// tDiskError naming the path. Simulated controller disk.
#ifndef QORPXITRM_SIM_QORSIMDISK_TDISKFILES_H
#define QORPXITRM_SIM_QORSIMDISK_TDISKFILES_H

#include <cstdint>
#include <string>

namespace nQorSimDisk {

// A system path ("C:\QOR-RT\...", "/qor-rt/...") as a '/'-separated path
// relative to the root: drive letter and leading separators dropped.
// Throws ERROR_SYSTEM when it is empty or a component is "..".
std::string relativeSystemPath(const std::string& a_SystemPath);

// Sets QOR_RT_ROOT to a disk's root for the scope, so that its system
// paths are found as the trigger manager finds them; restores the previous
// value at the end. With an empty root the variable is cleared: paths of
// the host are then taken as they stand.
class tRootScope {
public:
    explicit tRootScope(const std::string& a_Root);
    ~tRootScope();
    tRootScope(const tRootScope&) = delete;
    tRootScope& operator=(const tRootScope&) = delete;

private:
    bool m_Had;
    std::string m_Previous;
};

// Writes a_Bytes to the relative path a_Relative below a_Root (within a
// tRootScope of a_Root): folders made, each existing component checked to
// be a folder (the last a regular file) and not a link, then the library's
// safe write (a fresh temporary file, flushed, renamed over the old one).
void writeDiskFile(const std::string& a_Root, const std::string& a_Relative, const std::string& a_Bytes);

// Makes the folder a_Relative below a_Root with its parents, refusing a
// component that is not a folder.
void makeDiskFolder(const std::string& a_Root, const std::string& a_Relative);

// The bytes of a regular file of the host of at most a_MostBytes; throws
// ERROR_NO_SYSTEM when it is missing, ERROR_REFUSED when it is not a
// regular file or is larger, ERROR_WRITE when it cannot be read; each
// error begins with the path. a_What names the kind of file in the error
// ("simulated system file", "stand-in").
std::string readHostFile(const std::string& a_Path, uint64_t a_MostBytes, const char* a_What);

} // namespace nQorSimDisk

#endif // QORPXITRM_SIM_QORSIMDISK_TDISKFILES_H
