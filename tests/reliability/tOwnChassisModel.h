// A reference model of one own chassis as its clients see it: the owner and
// sources of every trigger line, the stored settings, and the code each
// request must return, worked out from the documented rules of the chassis
// and of its stored entry (the manager's handle checks are left to the
// caller). Tests compare the library and its stand-in hardware with it.
#ifndef QORPXITRM_TESTS_RELIABILITY_TOWNCHASSISMODEL_H
#define QORPXITRM_TESTS_RELIABILITY_TOWNCHASSISMODEL_H

#include <cstdint>
#include <string>
#include <vector>

namespace nQorTest {

// A route as the hardware holds it: source bus, source line, destination
// bus, destination line, route mode.
struct tModelRoute {
    int32_t m_Values[5];
    bool operator<(const tModelRoute& a_Other) const;
    bool operator==(const tModelRoute& a_Other) const;
    std::string text() const; // "sb.sl>db.dl/mode"
};

struct tModelReservation {
    std::string m_Label;
    int32_t m_Bus;
    int32_t m_Line;
    bool operator==(const tModelReservation& a_Other) const;
};

class tOwnChassisModel {
public:
    struct tLine {
        bool m_Owned;
        std::string m_Owner;
        int32_t m_SourceBus, m_SourceLine;             // -1 when not driven
        int32_t m_SecondSourceBus, m_SecondSourceLine; // -1 when none
        int32_t m_RouteMode;
    };

    // A chassis that can route (more than one bus, a router) on these buses.
    explicit tOwnChassisModel(const std::vector<int32_t>& a_Buses);

    int32_t setReservation(const std::string& a_Label, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve,
                           bool a_Persistent);
    // a_pFailedIndex may be null; it is written as the library writes it.
    int32_t setReservationMultiple(const std::string& a_Label, int32_t a_Count, const int32_t* a_pBuses,
                                   const int32_t* a_pLines, bool a_Persistent, int32_t* a_pFailedIndex);
    int32_t setRoute(const std::string& a_Label, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                     int32_t a_DestinationLine, int32_t a_RouteMode, bool a_Persistent);
    int32_t clearRoute(const std::string& a_Label, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                       int32_t a_DestinationLine, bool a_Persistent);
    // The outputs the library must write (state, first source for state 2,
    // owner cut to 255 characters); a_rWritesSource false when it writes none.
    int32_t lineInformation(int32_t a_Bus, int32_t a_Line, int32_t& a_rState, int32_t& a_rSourceBus,
                            int32_t& a_rSourceLine, bool& a_rWritesSource, std::string& a_rOwner) const;
    int32_t clearAll(const std::string& a_Label, bool a_Persistent);

    // Finalising and initialising the service: the lines start free and the
    // stored reservations and routes are made again (stopping at the first
    // that fails). Returns whether the service holds a handle of its own for
    // the stored label (it does when there is a stored reservation).
    bool reboot();

    // While set, every save of the stored settings fails (the storage file
    // cannot be written): a persistent request that reaches its save
    // answers -52008 and changes nothing, neither its line nor the stored
    // settings.
    void setSavesFail(bool a_Fail) { m_SavesFail = a_Fail; }
    // Requests answered -52008 so far.
    uint32_t failedSaves() const { return m_FailedSaves; }

    // The routes the hardware must hold, sorted.
    std::vector<tModelRoute> connections() const;
    const std::vector<tModelReservation>& storedReservations() const { return m_StoredReservations; }
    const std::vector<tModelRoute>& storedRoutes() const { return m_StoredRoutes; }
    const std::vector<int32_t>& buses() const { return m_Buses; }
    const tLine* line(int32_t a_Bus, int32_t a_Line) const;

private:
    tLine* find(int32_t a_Bus, int32_t a_Line);
    int32_t checkReservationChange(const std::string& a_Label, int32_t a_Reserve, const tLine& a_Line) const;
    int32_t storeRoute(const tModelRoute& a_Route);
    int32_t saveFailed(); // counts and returns -52008
    void removeStoredRoute(int32_t a_DestinationBus, int32_t a_DestinationLine);

    std::vector<int32_t> m_Buses;
    std::vector<tLine> m_Lines; // 8 per bus, in bus order
    std::vector<tModelReservation> m_StoredReservations;
    std::vector<tModelRoute> m_StoredRoutes;
    bool m_SavesFail;
    uint32_t m_FailedSaves = 0;
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_RELIABILITY_TOWNCHASSISMODEL_H
