// One key line of an INI document. Driver tools, INI document layer.
#include "pxidrivertools/inifile/cIniEntry.h"

namespace nQorPxiDriverTools_1_0 {

cIniEntry::cIniEntry(const std::string& a_Key, const std::string& a_Value, char a_Quote)
    : m_Key(a_Key), m_Value(a_Value), m_Quote(a_Quote)
{
}

} // namespace nQorPxiDriverTools_1_0
