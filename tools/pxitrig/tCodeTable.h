// The result codes of the public header with their constant names and
// one-line meanings, expanded from its code list. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TCODETABLE_H
#define QORPXITRM_TOOLS_PXITRIG_TCODETABLE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace nPxiTrig_1_0 {

struct tCodeInfo {
    const char* m_pName;    // the constant's name, e.g. "kPXISA_ErrorLineDriven"
    int32_t m_Value;
    const char* m_pMeaning; // one line, without final full stop
};

// Every code of the public header, in header order; a_rCount receives the
// number of entries.
const tCodeInfo* codeTable(size_t& a_rCount);

// The entry of a code, or null for a code the header does not name.
const tCodeInfo* findCode(int32_t a_Code);

// The entry of a constant's name, or null.
const tCodeInfo* findCodeByName(const std::string& a_Name);

// "NAME (VALUE): MEANING", or, for a code the header does not name,
// "code VALUE: passed up unchanged from an outside library".
std::string describeCode(int32_t a_Code);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TCODETABLE_H
