// The present chassis as the PXI query library reports them, read through
// the project's binding of that library. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CCHASSISCATALOG_H
#define QORPXITRM_TOOLS_PXITRIG_CCHASSISCATALOG_H

#include <cstdint>
#include <string>
#include <vector>

namespace nPxiTrig_1_0 {

struct tChassisInfo {
    uint32_t m_Number;            // U32 attribute 0x1000
    std::string m_Key;            // string attribute 0x1005, the chassis key
    std::string m_Manufacturer;   // 0x1000
    std::string m_Model;          // 0x1001
    std::string m_Descriptor;     // 0x1002, empty when absent
    std::string m_VendorName;     // the descriptor up to its first backslash
    std::string m_VendorLibrary;  // 0x1003, empty when absent
    std::vector<int32_t> m_Buses; // distinct non-zero slot attributes 0x2005, ascending
    // The trigger bus (0x2005) of each slot in the query library's order,
    // slot 1 first; 0 for a slot on none.
    std::vector<int32_t> m_SlotBuses;
    bool m_IsMakers;              // manufacturer or descriptor vendor "Qor"
};

class cChassisCatalog {
public:
    // Opens a session of the PXI query library ("qorqpxi.dll", by bare
    // name) and reads every chassis. False with the library's code and
    // detail when the library cannot be loaded or a required read fails;
    // the list is then empty.
    bool read(int32_t& a_rCode, std::string& a_rDetail);

    const std::vector<tChassisInfo>& chassis() const { return m_Chassis; }

    // The chassis named by its number (decimal digits) or by its key; null
    // when no present chassis has that name.
    const tChassisInfo* find(const std::string& a_Name) const;

    // True when a_Name is a chassis number (decimal digits only), with the
    // number in a_rNumber.
    static bool parseNumber(const std::string& a_Name, uint32_t& a_rNumber);

private:
    std::vector<tChassisInfo> m_Chassis;
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CCHASSISCATALOG_H
