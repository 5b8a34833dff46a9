// One simulated controller disk: its folder, the build from a system text
// in the layout of QorSimDisk.h, and the environment that points a process
// at it. Simulated controller disk.
#ifndef QORPXITRM_SIM_QORSIMDISK_CCONTROLLERDISK_H
#define QORPXITRM_SIM_QORSIMDISK_CCONTROLLERDISK_H

#include <cstdint>
#include <string>
#include <vector>

namespace nQorSimDisk {

class cControllerDisk {
public:
    // The disk in a_Root (made when missing), or in a fresh folder made in
    // a_Root (or the system's temporary folder) when a_Temporary. Throws
    // tDiskError: a folder other users may write to, a folder that cannot
    // be made.
    cControllerDisk(const std::string& a_Root, bool a_Temporary);
    // Removes a temporary disk with everything on it.
    ~cControllerDisk();
    cControllerDisk(const cControllerDisk&) = delete;
    cControllerDisk& operator=(const cControllerDisk&) = delete;

    // True when a_Root holds a disk's system file.
    static bool isDisk(const std::string& a_Root);

    // Builds the disk from a_pSystem (null: the text the disk holds) and
    // the stand-ins of a_StandIns. True when the disk held another system
    // before. Throws tDiskError naming what failed.
    bool build(const char* a_pSystem, const std::string& a_StandIns);

    // Writes a file at a system path of the disk. Throws tDiskError.
    void writeFile(const std::string& a_SystemPath, const std::string& a_Bytes) const;

    const std::string& root() const { return m_Root; }
    const std::string& systemFile() const { return m_SystemFile; }
    const std::string& standInFolder() const { return m_StandInFolder; }
    const std::vector<std::string>& standIns() const { return m_StandIns; }

    // The variables that point a process at the disk, as (name, value),
    // the module search path's value made from its value now.
    std::vector<std::pair<std::string, std::string>> variables() const;

private:
    void writeEntries(const char* a_pSection, const char* a_pPathMember, const std::string& a_Folder,
                      const void* a_pSystem) const;
    void copyStandIn(const std::string& a_StandIns, const std::string& a_File, const std::string& a_Relative,
                     const std::string& a_Member) const;

    std::string m_Root;              // absolute, native separators
    bool m_Temporary;                // removed by the destructor
    std::string m_SystemFile;        // native path of qorsim/system.json
    std::string m_StandInFolder;     // native path of qorsim/bin
    std::vector<std::string> m_StandIns; // file names installed in qorsim/bin
};

} // namespace nQorSimDisk

#endif // QORPXITRM_SIM_QORSIMDISK_CCONTROLLERDISK_H
