// The embedded default: a private controller disk built from a simulated
// PXI system file by the simulated disk library of the component sim
// (sim/qorsimdisk/QorSimDisk.h, loaded at run time so that the tool runs
// without it on a controller), the environment pointed at it, and the
// bare-name stand-ins loaded from it. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CSIMULATEDDISK_H
#define QORPXITRM_TOOLS_PXITRIG_CSIMULATEDDISK_H

#include <string>
#include <vector>

#include "qordynlib/qordynlib.h"
#include "sim/qorsimdisk/QorSimDisk.h"

namespace nPxiTrig_1_0 {

// The layout and the rules of the disk are the library's (QorSimDisk.h).
// A disk kept in a folder of the user's (--root) is built again over itself
// at each use.
class cSimulatedDisk {
public:
    cSimulatedDisk();
    // Unloads the stand-ins, frees the disk (a temporary one is removed)
    // and unloads the library.
    ~cSimulatedDisk();
    cSimulatedDisk(const cSimulatedDisk&) = delete;
    cSimulatedDisk& operator=(const cSimulatedDisk&) = delete;

    // Loads the disk library from the stand-in folder a_StandIns. False
    // when it is not there or cannot be loaded; a_rError then says that the
    // simulated system's stand-ins are not installed and how to get them.
    bool loadLibrary(const std::string& a_StandIns, std::string& a_rError);
    bool hasLibrary() const { return m_pLibrary != nullptr; }

    // True when a_Root holds a disk built by the library.
    // Requires: hasLibrary().
    bool isDisk(const std::string& a_Root) const;

    // Reads a system file of the host (a regular file of at most
    // QORSIMDISK_SYSTEM_MOST_BYTES) and checks its shape (QorSimDisk.h).
    // False with the cause in a_rError, which begins with the path.
    // Requires: hasLibrary().
    bool readSystem(const std::string& a_Path, std::string& a_rText, std::string& a_rError) const;
    // Checks a system text's shape only. Requires: hasLibrary().
    bool checkSystem(const std::string& a_Text, std::string& a_rError) const;

    // Builds the disk in a_Root, or in a fresh temporary folder when a_Root
    // is empty. a_SystemText: the JSON description; empty to keep the one
    // of an existing disk. a_rRebuilt: the disk held another system, now
    // replaced. False with a message. Requires: hasLibrary().
    bool build(const std::string& a_Root, const std::string& a_SystemText, const std::string& a_StandIns,
               bool& a_rRebuilt, std::string& a_rError);

    // Sets the environment the library names (QOR_RT_ROOT, QOR_SIM_SYSTEM,
    // the module search path), and loads the bare-name stand-ins from the
    // disk, so that the trigger manager's loads by bare name find them on
    // both targets.
    bool attach(std::string& a_rError);

    // Unloads and loads the bare-name stand-ins again: their state (a
    // vendor's lines) is forgotten, as in a reboot of the controller.
    // Requires: nothing else holds them (the service is finalised).
    bool reloadStandIns(std::string& a_rError);

    // Frees the disk now (a temporary one is removed); for an exit that
    // cannot wait for the destructor.
    void release();

    // The root folder (native form); empty before build.
    std::string root() const;
    bool isTemporary() const { return m_Temporary; }

private:
    bool loadStandIns(std::string& a_rError);
    void unloadStandIns();

    qordynlib::tModule m_pLibrary;            // the disk library, null until loaded
    tQorSimDisk_ReadSystem m_pReadSystem;
    tQorSimDisk_CheckSystem m_pCheckSystem;
    tQorSimDisk_IsDisk m_pIsDisk;
    tQorSimDisk_Create m_pCreate;
    tQorSimDisk_Path m_pPath;
    tQorSimDisk_StandIn m_pStandIn;
    tQorSimDisk_Attach m_pAttach;
    tQorSimDisk_Destroy m_pDestroy;
    tQorSimDisk* m_pDisk;                     // null until built
    bool m_Temporary;                         // the library removes the folder at the end
    std::vector<qordynlib::tModule> m_Loaded; // our loads of the stand-ins
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CSIMULATEDDISK_H
