// One section of an INI document and the joining of its continuation keys.
// Driver tools, INI document layer.
#include "pxidrivertools/inifile/cIniSection.h"

#include <cstdint>

#include "pxidrivertools/inifile/cIniDocument.h"

namespace nQorPxiDriverTools_1_0 {

namespace {

const char kLineMarker[] = " Line";
const size_t kLineMarkerLength = sizeof(kLineMarker) - 1;

// A continuation key holds " Line" followed by decimal digits and nothing
// else, the number fitting in 32 bits. a_rBaseLength receives the length of
// the text before " Line".
bool parseContinuationKey(const std::string& a_Key, size_t& a_rBaseLength, uint32_t& a_rNumber) noexcept
{
    const size_t l_Marker = a_Key.find(kLineMarker);
    if (l_Marker == std::string::npos || l_Marker == 0) {
        return false;
    }
    const size_t l_First = l_Marker + kLineMarkerLength;
    if (l_First >= a_Key.size()) {
        return false;
    }
    uint64_t l_Number = 0;
    for (size_t l_Index = l_First; l_Index < a_Key.size(); ++l_Index) {
        const char l_Char = a_Key[l_Index];
        if (l_Char < '0' || l_Char > '9') {
            return false;
        }
        l_Number = l_Number * 10u + static_cast<uint64_t>(l_Char - '0');
        if (l_Number > 0xFFFFFFFFull) {
            return false;
        }
    }
    a_rBaseLength = l_Marker;
    a_rNumber = static_cast<uint32_t>(l_Number);
    return true;
}

} // namespace

cIniSection::cIniSection(const std::string& a_Name) : m_Name(a_Name), m_Entries()
{
}

size_t cIniSection::findEntry(const char* a_Key, bool a_CaseSensitive) const noexcept
{
    for (size_t l_Index = 0; l_Index < m_Entries.size(); ++l_Index) {
        if (cIniDocument::namesMatch(m_Entries[l_Index].getKey().c_str(), a_Key, a_CaseSensitive)) {
            return l_Index;
        }
    }
    return kNotFound;
}

void cIniSection::appendEntry(const cIniEntry& a_Entry)
{
    m_Entries.push_back(a_Entry);
}

void cIniSection::removeEntry(size_t a_Index)
{
    m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(a_Index));
}

bool cIniSection::joinContinuationKeys()
{
    size_t l_Index = 0;
    while (l_Index < m_Entries.size()) {
        size_t l_BaseLength = 0;
        uint32_t l_Number = 0;
        if (!parseContinuationKey(m_Entries[l_Index].getKey(), l_BaseLength, l_Number) || l_Number != 1) {
            ++l_Index;
            continue;
        }
        if (l_BaseLength > kMaxBaseNameLength) {
            return false;
        }
        // The run takes every following continuation key not numbered 1;
        // their base names and the order of their numbers are not checked.
        std::string l_Value = m_Entries[l_Index].getValue();
        size_t l_End = l_Index + 1;
        while (l_End < m_Entries.size()) {
            size_t l_OtherBase = 0;
            uint32_t l_OtherNumber = 0;
            if (!parseContinuationKey(m_Entries[l_End].getKey(), l_OtherBase, l_OtherNumber) || l_OtherNumber == 1) {
                break;
            }
            l_Value += m_Entries[l_End].getValue();
            ++l_End;
        }
        const std::string l_Base = m_Entries[l_Index].getKey().substr(0, l_BaseLength);
        m_Entries[l_Index].setValue(l_Value);
        m_Entries[l_Index].setKey(l_Base);
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(l_Index + 1),
                        m_Entries.begin() + static_cast<std::ptrdiff_t>(l_End));
        ++l_Index;
    }
    return true;
}

} // namespace nQorPxiDriverTools_1_0
