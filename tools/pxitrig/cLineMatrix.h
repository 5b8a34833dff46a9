// The trigger-line matrix of one chassis: every line of every bus segment
// as PXISA_ChassisTrig_GetLineInformation reports it, with the settings
// stored for the next boot, rendered as text or JSON. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CLINEMATRIX_H
#define QORPXITRM_TOOLS_PXITRIG_CLINEMATRIX_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pxitrig/cChassisCatalog.h"
#include "tools/pxitrig/cStoredSettings.h"
#include "tools/pxitrig/cTriggerLibrary.h"

struct cJSON; // cjson/cJSON.h

namespace nPxiTrig_1_0 {

struct tLineCell {
    int32_t m_Code;       // of the line information call
    int32_t m_State;      // 0 free, 1 reserved, 2 reserved and driven
    int32_t m_SourceBus;  // state 2 only
    int32_t m_SourceLine; // state 2 only
    std::string m_Owner;  // empty for a free line
    bool m_Stored;        // a reservation or a route of this line is stored
};

class cLineMatrix {
public:
    static const int32_t kLinesPerBus = 8;

    // Reads lines 0 to 7 of each bus through the open handle, and marks the
    // lines that a_Stored holds.
    void read(const cTriggerLibrary& a_Library, uint32_t a_Handle, const std::vector<int32_t>& a_Buses,
              const cStoredSettings& a_Stored);

    // The first failing code of the line information calls, or 0.
    int32_t firstError() const;

    // One row per bus, one column per line (see the help of show), then the
    // stored settings.
    std::string renderText(const tChassisInfo& a_Chassis, const cStoredSettings& a_Stored) const;
    // The same as the JSON document of show (tJsonOutput); the caller owns it.
    ::cJSON* renderJson(const tChassisInfo& a_Chassis, const cStoredSettings& a_Stored) const;

    // "LABEL", quoted when it holds blanks or is empty.
    static std::string displayLabel(const std::string& a_Label);

private:
    std::vector<int32_t> m_Buses;
    std::vector<std::vector<tLineCell>> m_Rows; // one per bus, kLinesPerBus cells each
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CLINEMATRIX_H
