// The table of fuzz targets. Test support of the fuzz targets.
#include "fuzz/tFuzzTargets.h"

namespace nQorFuzz {

// Ties target names to the functions that run them, for lookup by a linear scan; a new entry must
// stand before the null one, or findFuzzTarget stops short of it.
const tFuzzTargetEntry kFuzzTargets[] = {
    {"ini", fuzzIniFile},
    {"jsondetail", fuzzJsonDetail},
    {"slotpath", fuzzSlotPath},
    {"storedsettings", fuzzStoredSettings},
    {"identfile", fuzzIdentificationFile},
    {"chassisdesc", fuzzChassisDescriptions},
    {"apirequest", fuzzApiRequest},
    {nullptr, nullptr},
};

const tFuzzTargetEntry* findFuzzTarget(const std::string& a_Name)
{
    for (const tFuzzTargetEntry* l_pEntry = kFuzzTargets; l_pEntry->m_Name != nullptr; ++l_pEntry) {
        // Compares the text, not the pointers, and case counts: "ini" matches the first entry,
        // "INI" runs to the end and gives null.
        if (a_Name == l_pEntry->m_Name) {
            return l_pEntry;
        }
    }
    return nullptr;
}

} // namespace nQorFuzz
