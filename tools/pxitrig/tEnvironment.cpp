// Environment variables through the C runtime: setenv and unsetenv, or
// _putenv_s on Windows (which also updates the process environment that
// the system's loader reads). pxitrig tool.
#include "tools/pxitrig/tEnvironment.h"

#include <cstdlib>

namespace nPxiTrig_1_0 {

namespace {

const char kRootVariable[] = "QOR_RT_ROOT";

} // namespace

bool getEnvironment(const char* a_pName, std::string& a_rValue)
{
    const char* l_pValue = std::getenv(a_pName);
    if (l_pValue == nullptr) {
        a_rValue.clear();
        return false;
    }
    a_rValue = l_pValue;
    return true;
}

const char* librarySearchVariable()
{
#ifdef _WIN32
    return "PATH";
#else
    return "LD_LIBRARY_PATH";
#endif
}

void prependLibrarySearchFolder(const std::string& a_Folder)
{
#ifdef _WIN32
    const char l_Separator = ';';
#else
    const char l_Separator = ':';
#endif
    std::string l_Value;
    std::string l_New = a_Folder;
    if (getEnvironment(librarySearchVariable(), l_Value) && !l_Value.empty()) {
        l_New += l_Separator;
        l_New += l_Value;
    }
    setEnvironment(librarySearchVariable(), l_New.c_str());
}

tHostPathScope::tHostPathScope() : m_HadRoot(false)
{
    m_HadRoot = getEnvironment(kRootVariable, m_Root);
    if (m_HadRoot) {
        setEnvironment(kRootVariable, nullptr);
    }
}

tHostPathScope::~tHostPathScope()
{
    if (m_HadRoot) {
        setEnvironment(kRootVariable, m_Root.c_str());
    }
}

} // namespace nPxiTrig_1_0
