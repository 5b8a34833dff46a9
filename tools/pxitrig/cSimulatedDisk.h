// The embedded default: a private controller disk built from a simulated
// PXI system file, with the stand-ins of every outside library installed on
// it and the environment that points the library at them. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CSIMULATEDDISK_H
#define QORPXITRM_TOOLS_PXITRIG_CSIMULATEDDISK_H

#include <string>
#include <vector>

#include "qordynlib/qordynlib.h"

namespace nPxiTrig_1_0 {

// Layout below the root (the folders of a controller, plus qorsim/):
//   qorsim/system.json                 the system description (QOR_SIM_SYSTEM)
//   qorsim/bin/                        stand-ins loaded by bare name: the PXI
//                                      query library and every vendor library
//                                      (chassis attribute 0x1003) found in the
//                                      build's module folder
//   qor-rt/system/pxi/                 always present (the storage file's folder)
//   qor-rt/system/pxi/chassis/*.ini    "chassisDescriptions"
//   qor-rt/system/pxi/drivers/*.dll    "routerDrivers"
//   qor-rt/system/qorpcibrd.dll        "pciBridge"."library" (default qorpcibrd)
//   any path of "files"                written only when the disk is new, as
//                                      the first content of a controller's disk
// A disk kept in a folder of the user's (--root) is built again over itself
// at each use: the description, the drivers and the stand-ins are refreshed;
// the storage file and everything else the library wrote stays.
class cSimulatedDisk {
public:
    cSimulatedDisk();
    // Unloads the stand-ins and, for a temporary disk, removes its folder.
    ~cSimulatedDisk();
    cSimulatedDisk(const cSimulatedDisk&) = delete;
    cSimulatedDisk& operator=(const cSimulatedDisk&) = delete;

    // True when a_Root holds a disk built by this tool.
    static bool isDisk(const std::string& a_Root);

    // Checks a simulated-system text before anything is built from it:
    // valid JSON (else the line and column where it stops being JSON), an
    // object, and the members the tool and the stand-ins read of the right
    // JSON type (else the member, as "chassis[0].slots"). False with the
    // cause in a_rError.
    static bool checkSystem(const std::string& a_Text, std::string& a_rError);

    // The system text a disk of a_Root was built from; false when there is
    // none.
    static bool systemOf(const std::string& a_Root, std::string& a_rText);

    // Builds the disk in a_Root, or in a fresh temporary folder when a_Root
    // is empty. a_SystemText: the JSON description; empty to keep the one of
    // an existing disk. a_BinFolder: where the stand-ins were built. False
    // with a message when the description is not a JSON object or a file
    // cannot be written.
    bool build(const std::string& a_Root, const std::string& a_SystemText, const std::string& a_BinFolder,
               std::string& a_rError);

    // Sets QOR_RT_ROOT and QOR_SIM_SYSTEM, puts qorsim/bin in front of the
    // module search path, and loads the bare-name stand-ins from there, so
    // that the library's loads by bare name find them on both targets.
    bool attach(std::string& a_rError);

    // Unloads and loads the bare-name stand-ins again: their state (a
    // vendor's lines) is forgotten, as in a reboot of the controller.
    // Requires: nothing else holds them (the service is finalised).
    bool reloadStandIns(std::string& a_rError);

    // The root folder (native form).
    const std::string& root() const { return m_Root; }
    bool isTemporary() const { return m_Temporary; }

private:
    bool loadStandIns(std::string& a_rError);
    void unloadStandIns();

    std::string m_Root;
    bool m_Temporary;                        // the folder is removed at the end
    std::vector<std::string> m_StandIns;     // bare names installed in qorsim/bin
    std::vector<qordynlib::tModule> m_Loaded; // our loads of them
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CSIMULATEDDISK_H
