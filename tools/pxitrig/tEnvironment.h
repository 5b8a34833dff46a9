// Environment variables of the tool's own process, through the C runtime
// that the library and the stand-ins share. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TENVIRONMENT_H
#define QORPXITRM_TOOLS_PXITRIG_TENVIRONMENT_H

#include <string>

#include "qorapal/tEnvironment.h"

namespace nPxiTrig_1_0 {

// True with the value when the variable is set (an empty value included).
bool getEnvironment(const char* a_pName, std::string& a_rValue);
// Sets the variable, or removes it when a_pValue is null.
using nQORAPAL000::setEnvironment;

// The variable that names the folders searched for modules given by bare
// name: PATH on Windows, LD_LIBRARY_PATH elsewhere.
const char* librarySearchVariable();
// Puts a_Folder in front of the module search path.
void prependLibrarySearchFolder(const std::string& a_Folder);

// Clears QOR_RT_ROOT for the scope's lifetime, so that paths of the host
// (the tool's own folder) are not placed below a controller disk by the
// platform layer; restores the previous value at the end of the scope.
class tHostPathScope {
public:
    tHostPathScope();
    ~tHostPathScope();
    tHostPathScope(const tHostPathScope&) = delete;
    tHostPathScope& operator=(const tHostPathScope&) = delete;

private:
    bool m_HadRoot;
    std::string m_Root;
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TENVIRONMENT_H
