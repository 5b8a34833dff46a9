// One section of an INI document: its name and its entries in file order.
// Driver tools, INI document layer.
#ifndef QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINISECTION_H
#define QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINISECTION_H

#include <cstddef>
#include <string>
#include <vector>

#include "pxidrivertools/inifile/cIniEntry.h"

namespace nQorPxiDriverTools_1_0 {

class cIniSection {
public:
    static const size_t kNotFound = static_cast<size_t>(-1);

    // Requires: a_Name trimmed and not empty.
    explicit cIniSection(const std::string& a_Name);

    const std::string& getName() const noexcept { return m_Name; }
    void setName(const std::string& a_Name) { m_Name = a_Name; }

    size_t getEntryCount() const noexcept { return m_Entries.size(); }
    cIniEntry& getEntry(size_t a_Index) noexcept { return m_Entries[a_Index]; }
    const cIniEntry& getEntry(size_t a_Index) const noexcept { return m_Entries[a_Index]; }

    // Index of the first entry whose key matches (see cIniDocument::namesMatch),
    // or kNotFound.
    size_t findEntry(const char* a_Key, bool a_CaseSensitive) const noexcept;
    // Throws std::bad_alloc.
    void appendEntry(const cIniEntry& a_Entry);
    // Requires: a_Index < getEntryCount().
    void removeEntry(size_t a_Index);

    // Joins each run of continuation keys ("Name Line0001", "Name Line0002",
    // ...) into one entry named after the first key's base name, holding the
    // values of the run concatenated. Returns false, after joining the runs
    // before it, when a run's base name is longer than kMaxBaseNameLength.
    // Throws std::bad_alloc.
    bool joinContinuationKeys();

    static const size_t kMaxBaseNameLength = 255;

private:
    std::string m_Name;
    std::vector<cIniEntry> m_Entries; // file order, then order of creation
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINISECTION_H
