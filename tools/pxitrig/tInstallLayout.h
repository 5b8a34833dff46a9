// Where the tool finds what it loads: in the build's module folder, or in
// an installed tree (the library, the stand-ins of component sim and the
// example systems, each in its own folder). pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TINSTALLLAYOUT_H
#define QORPXITRM_TOOLS_PXITRIG_TINSTALLLAYOUT_H

#include <string>

namespace nPxiTrig_1_0 {

struct tToolFolders {
    std::string m_Library;  // holds the trigger manager library
    std::string m_StandIns; // holds the stand-ins of the outside libraries
    std::string m_Examples; // holds the example system files
};

// The folder of the running program: the system's own record of it where
// the runtime offers one, else the folder part of a_pProgram (argv[0]);
// empty when neither tells.
std::string programFolder(const char* a_pProgram);

// The folders for a tool started as a_pProgram, all found from the
// program's own folder (nothing of the machine that built it):
// - the program's folder holds a_LibraryFile and no installed stand-in
//   folder: a build tree, library and stand-ins there;
// - the library lies where an installation puts it relative to the
//   program's folder: the installed tree's library and stand-in folders;
// - otherwise the program's folder for both (the library is then loaded by
//   its bare name when it is not there).
// The examples are in the installed place relative to the program's folder
// in every case: the build copies them to the same place in the build tree.
tToolFolders findToolFolders(const char* a_pProgram, const std::string& a_LibraryFile);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TINSTALLLAYOUT_H
