// Reading the storage file with the library's own reader (tLibraryFiles):
// the tool only looks at what is stored. pxitrig tool.
#include "tools/pxitrig/cStoredSettings.h"

#include "tools/pxitrig/tCodeTable.h"
#include "tools/pxitrig/tLibraryFiles.h"

namespace nPxiTrig_1_0 {

const char* const cStoredSettings::kSystemPath = "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json";

void cStoredSettings::read(const std::string& a_ChassisKey)
{
    // Cleared first, so that reading a second chassis does not keep the entries or the problem of
    // the one before.
    m_Reservations.clear();
    m_Routes.clear();
    m_Problem.clear();
    int32_t l_Code = 0;
    if (!nLibraryFiles::storedSettingsOf(a_ChassisKey, m_Reservations, m_Routes, l_Code)) {
        m_Problem = "the library's reader refuses the storage file: " + describeCode(l_Code);
    }
}

const tStoredReservationRecord* cStoredSettings::reservationOf(int32_t a_Bus, int32_t a_Line) const
{
    // The first record that matches wins. The pointer points into m_Reservations, so it is good
    // only until the next read() clears the list.
    for (const tStoredReservationRecord& l_Record : m_Reservations) {
        if (l_Record.m_Bus == a_Bus && l_Record.m_Line == a_Line) {
            return &l_Record;
        }
    }
    return nullptr;
}

const tStoredRouteRecord* cStoredSettings::routeInto(int32_t a_Bus, int32_t a_Line) const
{
    // A route is found by its destination alone; the source is not compared, so a caller that
    // needs a certain source checks it in the record.
    for (const tStoredRouteRecord& l_Record : m_Routes) {
        if (l_Record.m_DestinationBus == a_Bus && l_Record.m_DestinationLine == a_Line) {
            return &l_Record;
        }
    }
    return nullptr;
}

} // namespace nPxiTrig_1_0
