// The static settings stored for the next boot, read (never written) from
// the library's storage file C:\QOR-RT\SYSTEM\pxi\pxitriggers.json on the
// controller disk. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CSTOREDSETTINGS_H
#define QORPXITRM_TOOLS_PXITRIG_CSTOREDSETTINGS_H

#include <cstdint>
#include <string>
#include <vector>

namespace nPxiTrig_1_0 {

struct tStoredReservationRecord {
    std::string m_Label;
    int32_t m_Bus;
    int32_t m_Line;
};

struct tStoredRouteRecord {
    int32_t m_SourceBus;
    int32_t m_SourceLine;
    int32_t m_DestinationBus;
    int32_t m_DestinationLine;
    int32_t m_Mode;
};

// What the library will apply for one chassis at its next start, read by
// the library's own reader (see tLibraryFiles::storedSettingsOf).
class cStoredSettings {
public:
    // The storage file as the library names it.
    static const char* const kSystemPath;

    // Reads the entry of a_ChassisKey from the file. A missing file means
    // nothing is stored; a file the library's reader refuses leaves the
    // lists empty and the problem set.
    void read(const std::string& a_ChassisKey);

    const std::vector<tStoredReservationRecord>& reservations() const { return m_Reservations; }
    const std::vector<tStoredRouteRecord>& routes() const { return m_Routes; }
    // Empty when the file was read (or is absent); otherwise why not.
    const std::string& problem() const { return m_Problem; }

    // The stored reservation and the stored route into a line, or null.
    const tStoredReservationRecord* reservationOf(int32_t a_Bus, int32_t a_Line) const;
    const tStoredRouteRecord* routeInto(int32_t a_Bus, int32_t a_Line) const;

private:
    std::vector<tStoredReservationRecord> m_Reservations;
    std::vector<tStoredRouteRecord> m_Routes;
    std::string m_Problem;
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CSTOREDSETTINGS_H
