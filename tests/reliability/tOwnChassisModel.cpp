// The reference model of an own chassis. Test support.
#include "reliability/tOwnChassisModel.h"
#include "qorpxitrm.h"

#include <algorithm>
#include <tuple>

namespace nQorTest {

namespace {

// Every method that returns one of these codes uses 0 for success. When several conditions hold at
// once, the order of the checks in the method decides which code comes back, so moving a check
// changes the model's answer.
const int32_t kUnsupported = kPXISA_ErrorUnsupported;
const int32_t kInvalid = kPXISA_ErrorInvalidParameter;
const int32_t kNotReserved = kPXISA_ErrorLineNotReserved;
const int32_t kSameClient = kPXISA_ErrorLineAlreadyReserved;
const int32_t kDriven = kPXISA_ErrorLineDriven;
const int32_t kOtherClient = kPXISA_ErrorLineReservedByOther;
const int32_t kSaveFailed = kQorPxiTrm_ErrorOSFault;

// -1 marks an absent source. setRoute and clearRoute write bus and line as a pair, so testing for
// either one is enough.
bool driven(const tOwnChassisModel::tLine& a_Line)
{
    return a_Line.m_SourceBus != -1 || a_Line.m_SourceLine != -1;
}

bool hasSecondSource(const tOwnChassisModel::tLine& a_Line)
{
    return a_Line.m_SecondSourceBus != -1 || a_Line.m_SecondSourceLine != -1;
}

tOwnChassisModel::tLine freeLine()
{
    // The values are positional and follow the field order of tLine: not owned, no owner, no first
    // source, no second source, route mode 0.
    return tOwnChassisModel::tLine{false, std::string(), -1, -1, -1, -1, 0};
}

} // namespace

bool tModelRoute::operator<(const tModelRoute& a_Other) const
{
    // Orders by source bus, source line, destination bus, destination line and then mode.
    // connections() sorts with it.
    return std::lexicographical_compare(m_Values, m_Values + 5, a_Other.m_Values, a_Other.m_Values + 5);
}

bool tModelRoute::operator==(const tModelRoute& a_Other) const
{
    return std::equal(m_Values, m_Values + 5, a_Other.m_Values);
}

std::string tModelRoute::text() const
{
    // Values 1, 3, 2, 5, 0 give "1.3>2.5/0": source bus and line, destination bus and line, mode.
    return std::to_string(m_Values[0]) + "." + std::to_string(m_Values[1]) + ">" + std::to_string(m_Values[2]) + "." +
           std::to_string(m_Values[3]) + "/" + std::to_string(m_Values[4]);
}

bool tModelReservation::operator==(const tModelReservation& a_Other) const
{
    return m_Label == a_Other.m_Label && m_Bus == a_Other.m_Bus && m_Line == a_Other.m_Line;
}

tOwnChassisModel::tOwnChassisModel(const std::vector<int32_t>& a_Buses)
    : m_Buses(a_Buses), m_Lines(a_Buses.size() * 8, freeLine()), m_SavesFail(false)
{
}

tOwnChassisModel::tLine* tOwnChassisModel::find(int32_t a_Bus, int32_t a_Line)
{
    if (a_Line < 0 || a_Line > 7) {
        return nullptr;
    }
    // Bus numbers need not be consecutive, so the position in m_Buses is searched for. If a number
    // were listed twice, the first position would win.
    for (size_t l_Index = 0; l_Index < m_Buses.size(); ++l_Index) {
        if (m_Buses[l_Index] == a_Bus) {
            return &m_Lines[l_Index * 8 + static_cast<size_t>(a_Line)];
        }
    }
    return nullptr;
}

const tOwnChassisModel::tLine* tOwnChassisModel::line(int32_t a_Bus, int32_t a_Line) const
{
    // The cast only lets the lookup be shared; find() changes nothing and the result goes out as
    // const.
    return const_cast<tOwnChassisModel*>(this)->find(a_Bus, a_Line);
}

// Callers reach this before they touch stored or live state, so a failed save leaves both as they
// were and only raises the counter.
int32_t tOwnChassisModel::saveFailed()
{
    ++m_FailedSaves;
    return kSaveFailed;
}

// Judges a change against the live line only and alters nothing; stored records are the callers'
// concern. A second reservation by the owner is refused too, with a different code from one held
// by another label.
int32_t tOwnChassisModel::checkReservationChange(const std::string& a_Label, int32_t a_Reserve,
                                                 const tLine& a_Line) const
{
    if (a_Reserve == 1) {
        return !a_Line.m_Owned ? 0 : (a_Line.m_Owner == a_Label ? kSameClient : kOtherClient);
    }
    if (a_Reserve == 0) {
        if (!a_Line.m_Owned) {
            return kNotReserved;
        }
        if (a_Line.m_Owner != a_Label) {
            return kOtherClient;
        }
        // A driven line cannot be released; its route has to be cleared first.
        return driven(a_Line) ? kDriven : 0;
    }
    return kInvalid;
}

int32_t tOwnChassisModel::setReservation(const std::string& a_Label, int32_t a_Bus, int32_t a_Line,
                                         int32_t a_Reserve, bool a_Persistent)
{
    tLine* const l_pLine = find(a_Bus, a_Line);
    if (l_pLine == nullptr) {
        return kInvalid;
    }
    const int32_t l_Code = checkReservationChange(a_Label, a_Reserve, *l_pLine);
    if (l_Code != 0) {
        return l_Code;
    }
    if (a_Persistent) {
        // A stored record can outlive the live reservation, for example after a release with
        // a_Persistent false. The line is then free, yet a persistent reservation is refused,
        // whichever label the record carries. This comes before the save check, so such a refusal
        // does not count as a failed save.
        if (a_Reserve == 1) {
            for (const tModelReservation& l_Stored : m_StoredReservations) {
                if (l_Stored.m_Bus == a_Bus && l_Stored.m_Line == a_Line) {
                    return kSameClient; // the stored entry refuses a second record of the line
                }
            }
        }
        if (m_SavesFail) {
            return saveFailed();
        }
        if (a_Reserve == 1) {
            m_StoredReservations.push_back(tModelReservation{a_Label, a_Bus, a_Line});
        } else {
            // Matches by line alone, not by label. Finding no record is no error, and one removal
            // is enough because a second record of a line is never added.
            for (size_t l_Index = 0; l_Index < m_StoredReservations.size(); ++l_Index) {
                if (m_StoredReservations[l_Index].m_Bus == a_Bus && m_StoredReservations[l_Index].m_Line == a_Line) {
                    m_StoredReservations.erase(m_StoredReservations.begin() + static_cast<std::ptrdiff_t>(l_Index));
                    break;
                }
            }
        }
    }
    l_pLine->m_Owned = a_Reserve == 1;
    l_pLine->m_Owner = a_Reserve == 1 ? a_Label : std::string();
    return 0;
}

// Works in passes: resolve all lines, check them all, store if asked, and only then change live
// lines. A refusal at any entry therefore leaves no earlier entry reserved.
int32_t tOwnChassisModel::setReservationMultiple(const std::string& a_Label, int32_t a_Count,
                                                 const int32_t* a_pBuses, const int32_t* a_pLines, bool a_Persistent,
                                                 int32_t* a_pFailedIndex)
{
    // This refusal leaves a_pFailedIndex unwritten, as does the one for neighbouring duplicates
    // below.
    if (a_Count <= 0 || a_pBuses == nullptr || a_pLines == nullptr) {
        return kInvalid;
    }
    std::vector<tLine*> l_Lines;
    std::vector<std::pair<int32_t, int32_t> > l_Pairs;
    for (int32_t l_Index = 0; l_Index < a_Count; ++l_Index) {
        tLine* const l_pLine = find(a_pBuses[l_Index], a_pLines[l_Index]);
        if (l_pLine == nullptr) {
            if (a_pFailedIndex != nullptr) {
                *a_pFailedIndex = l_Index;
            }
            return kInvalid;
        }
        l_Lines.push_back(l_pLine);
        l_Pairs.push_back(std::make_pair(a_pBuses[l_Index], a_pLines[l_Index]));
    }
    // Equal pointers mean the same line, as find() returns the address of its single entry. Only
    // neighbours are compared: A, A, B is refused here, while A, B, A passes.
    for (size_t l_Index = 1; l_Index < l_Lines.size(); ++l_Index) {
        if (l_Lines[l_Index] == l_Lines[l_Index - 1]) {
            return kInvalid; // the same line twice in a row
        }
    }
    for (size_t l_Index = 0; l_Index < l_Lines.size(); ++l_Index) {
        // No line has been changed yet, so a repeated line still looks free here. A, B, A without
        // a_Persistent thus succeeds.
        const int32_t l_Code = checkReservationChange(a_Label, 1, *l_Lines[l_Index]);
        if (l_Code != 0) {
            if (a_pFailedIndex != nullptr) {
                *a_pFailedIndex = static_cast<int32_t>(l_Index);
            }
            return l_Code;
        }
    }
    if (a_Persistent) {
        // All or nothing; a line named twice (not in a row) meets its own
        // first record.
        std::vector<tModelReservation> l_Stored = m_StoredReservations;
        // Records are added to a copy that is dropped on refusal. For A, B, A the third entry
        // finds the record just added for the first, so the call fails with index 2.
        for (size_t l_Index = 0; l_Index < l_Pairs.size(); ++l_Index) {
            for (const tModelReservation& l_Record : l_Stored) {
                if (l_Record.m_Bus == l_Pairs[l_Index].first && l_Record.m_Line == l_Pairs[l_Index].second) {
                    if (a_pFailedIndex != nullptr) {
                        *a_pFailedIndex = static_cast<int32_t>(l_Index);
                    }
                    return kSameClient;
                }
            }
            l_Stored.push_back(tModelReservation{a_Label, l_Pairs[l_Index].first, l_Pairs[l_Index].second});
        }
        if (m_SavesFail) {
            // Every record was accepted; only the save failed.
            if (a_pFailedIndex != nullptr) {
                *a_pFailedIndex = -1;
            }
            return saveFailed();
        }
        m_StoredReservations = l_Stored;
    }
    for (tLine* l_pLine : l_Lines) {
        l_pLine->m_Owned = true;
        l_pLine->m_Owner = a_Label;
    }
    if (a_pFailedIndex != nullptr) {
        *a_pFailedIndex = -1;
    }
    return 0;
}

// Needs a stored reservation of the destination, not just a live one, and holds at most one route
// per destination. The label of that reservation is not compared.
int32_t tOwnChassisModel::storeRoute(const tModelRoute& a_Route)
{
    bool l_DestinationStored = false;
    for (const tModelReservation& l_Stored : m_StoredReservations) {
        l_DestinationStored = l_DestinationStored ||
                              (l_Stored.m_Bus == a_Route.m_Values[2] && l_Stored.m_Line == a_Route.m_Values[3]);
    }
    if (!l_DestinationStored) {
        return kInvalid;
    }
    // Mode 1 cannot be stored. Since setRoute passes 1 for a second source, a persistent request
    // for a second source ends here at the latest.
    if (a_Route.m_Values[4] == 1) {
        return kInvalid;
    }
    for (const tModelRoute& l_Stored : m_StoredRoutes) {
        if (l_Stored.m_Values[2] == a_Route.m_Values[2] && l_Stored.m_Values[3] == a_Route.m_Values[3]) {
            return kDriven;
        }
    }
    if (m_SavesFail) {
        return saveFailed();
    }
    m_StoredRoutes.push_back(a_Route);
    return 0;
}

// The source plays no part: whichever route is stored for the destination goes, and having none is
// no error.
void tOwnChassisModel::removeStoredRoute(int32_t a_DestinationBus, int32_t a_DestinationLine)
{
    for (size_t l_Index = 0; l_Index < m_StoredRoutes.size(); ++l_Index) {
        if (m_StoredRoutes[l_Index].m_Values[2] == a_DestinationBus &&
            m_StoredRoutes[l_Index].m_Values[3] == a_DestinationLine) {
            m_StoredRoutes.erase(m_StoredRoutes.begin() + static_cast<std::ptrdiff_t>(l_Index));
            return;
        }
    }
}

int32_t tOwnChassisModel::setRoute(const std::string& a_Label, int32_t a_SourceBus, int32_t a_SourceLine,
                                   int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_RouteMode,
                                   bool a_Persistent)
{
    tLine* const l_pSource = find(a_SourceBus, a_SourceLine);
    tLine* const l_pDestination = find(a_DestinationBus, a_DestinationLine);
    if (l_pSource == nullptr || l_pDestination == nullptr) {
        return kInvalid;
    }
    if (a_SourceBus == a_DestinationBus) {
        return kUnsupported;
    }
    // A destination held by another label gives the same code as a free one. The source line needs
    // no reservation.
    if (!l_pDestination->m_Owned || l_pDestination->m_Owner != a_Label) {
        return kNotReserved;
    }
    // An undriven destination takes its first source in whatever mode is asked. A second is
    // accepted only if there is none yet and both the existing route and the new one use mode 1; a
    // line driven in mode 0 answers kDriven.
    const bool l_First = !driven(*l_pDestination);
    const bool l_Second = !l_First && !hasSecondSource(*l_pDestination) && l_pDestination->m_RouteMode == a_RouteMode &&
                          a_RouteMode == 1;
    if (!l_First && !l_Second) {
        return kDriven;
    }
    // The line of the source bus with the destination's line number must
    // not be driven from the destination.
    const tLine* const l_pReverse = find(a_SourceBus, a_DestinationLine);
    if ((l_pReverse->m_SourceBus == a_DestinationBus && l_pReverse->m_SourceLine == a_DestinationLine) ||
        (l_pReverse->m_SecondSourceBus == a_DestinationBus && l_pReverse->m_SecondSourceLine == a_DestinationLine)) {
        return kUnsupported;
    }
    // Storing comes before the live change, so a route that cannot be stored is not made at all.
    if (a_Persistent) {
        const int32_t l_Code = storeRoute(
            tModelRoute{{a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, l_First ? a_RouteMode : 1}});
        if (l_Code != 0) {
            return l_Code;
        }
    }
    if (l_First) {
        l_pDestination->m_SourceBus = a_SourceBus;
        l_pDestination->m_SourceLine = a_SourceLine;
        l_pDestination->m_RouteMode = a_RouteMode;
    } else {
        l_pDestination->m_SecondSourceBus = a_SourceBus;
        l_pDestination->m_SecondSourceLine = a_SourceLine;
        l_pDestination->m_RouteMode = 1;
    }
    return 0;
}

int32_t tOwnChassisModel::clearRoute(const std::string& a_Label, int32_t a_SourceBus, int32_t a_SourceLine,
                                     int32_t a_DestinationBus, int32_t a_DestinationLine, bool a_Persistent)
{
    // If either source value is -1, the source counts as not given and the request covers the
    // whole destination, both sources included.
    const bool l_SourceGiven = a_SourceBus != -1 && a_SourceLine != -1;
    if (l_SourceGiven && find(a_SourceBus, a_SourceLine) == nullptr) {
        return kInvalid;
    }
    tLine* const l_pDestination = find(a_DestinationBus, a_DestinationLine);
    if (l_pDestination == nullptr) {
        return kInvalid;
    }
    // A free line answers differently from one held by another label, so this test has to precede
    // the owner comparison.
    if (!l_pDestination->m_Owned) {
        return kInvalid;
    }
    if (l_pDestination->m_Owner != a_Label) {
        return kOtherClient;
    }
    const bool l_First = l_SourceGiven && a_SourceBus == l_pDestination->m_SourceBus &&
                         a_SourceLine == l_pDestination->m_SourceLine;
    const bool l_Second = l_SourceGiven && !l_First && a_SourceBus == l_pDestination->m_SecondSourceBus &&
                          a_SourceLine == l_pDestination->m_SecondSourceLine;
    // With a source given it must match one of the two recorded; without one the line must be
    // driven at all.
    if (l_SourceGiven ? (!l_First && !l_Second)
                      : (l_pDestination->m_SourceBus == -1 || l_pDestination->m_SourceLine == -1)) {
        return kInvalid; // the given source does not drive the line, or nothing does
    }
    // Only a request that passed its checks removes the stored route, and
    // only when the removal could be saved.
    if (a_Persistent) {
        if (m_SavesFail) {
            return saveFailed();
        }
        removeStoredRoute(a_DestinationBus, a_DestinationLine);
    }
    if (l_SourceGiven) {
        if (l_First) {
            // The second source moves up, so a line with a second source always has a first. With
            // sources 1.3 and 3.4, clearing 1.3 leaves 3.4 as first source, and the kept mode 1
            // lets another second source join. Without a second source, the copied -1 values leave
            // the line undriven.
            l_pDestination->m_SourceBus = l_pDestination->m_SecondSourceBus;
            l_pDestination->m_SourceLine = l_pDestination->m_SecondSourceLine;
            l_pDestination->m_SecondSourceBus = -1;
            l_pDestination->m_SecondSourceLine = -1;
            return 0;
        }
        if (a_SourceBus == l_pDestination->m_SecondSourceBus && a_SourceLine == l_pDestination->m_SecondSourceLine) {
            l_pDestination->m_SecondSourceBus = -1;
            l_pDestination->m_SecondSourceLine = -1;
            return 0;
        }
        return kInvalid;
    }
    if (l_pDestination->m_SourceBus == -1 || l_pDestination->m_SourceLine == -1) {
        return kInvalid;
    }
    l_pDestination->m_SourceBus = -1;
    l_pDestination->m_SourceLine = -1;
    l_pDestination->m_SecondSourceBus = -1;
    l_pDestination->m_SecondSourceLine = -1;
    // The reservation stays; only the sources and the mode are reset, so the owner can route to
    // the line again or release it.
    l_pDestination->m_RouteMode = 0;
    return 0;
}

int32_t tOwnChassisModel::lineInformation(int32_t a_Bus, int32_t a_Line, int32_t& a_rState, int32_t& a_rSourceBus,
                                          int32_t& a_rSourceLine, bool& a_rWritesSource, std::string& a_rOwner) const
{
    const tLine* const l_pLine = line(a_Bus, a_Line);
    if (l_pLine == nullptr) {
        return kInvalid;
    }
    // State 0 is free, 1 reserved but undriven, 2 reserved and driven. On an invalid line none of
    // the outputs is written.
    a_rState = !l_pLine->m_Owned ? 0 : (driven(*l_pLine) ? 2 : 1);
    a_rWritesSource = a_rState == 2;
    // Only the first source is reported, -1 for both values if undriven; a second source shows up
    // only in connections().
    a_rSourceBus = l_pLine->m_SourceBus;
    a_rSourceLine = l_pLine->m_SourceLine;
    // Owner names longer than 255 characters are cut in the report, while the model keeps and
    // compares the full label.
    a_rOwner = l_pLine->m_Owned ? l_pLine->m_Owner.substr(0, 255) : std::string();
    return 0;
}

int32_t tOwnChassisModel::clearAll(const std::string& a_Label, bool a_Persistent)
{
    // Tested before anything is cleared, so a failed save keeps the live lines too.
    if (a_Persistent && m_SavesFail) {
        return saveFailed();
    }
    if (a_Persistent) {
        // The stored lists are emptied for all labels, whereas the loop below frees only lines
        // owned by a_Label.
        m_StoredReservations.clear();
        m_StoredRoutes.clear();
    }
    for (tLine& l_Line : m_Lines) {
        if (l_Line.m_Owned && l_Line.m_Owner == a_Label) {
            // Resets the sources along with the reservation, so driven lines are freed without
            // clearing their routes first.
            l_Line = freeLine();
        }
    }
    return 0;
}

// Live state is rebuilt from the stored lists, which stay unchanged. The result tells whether any
// reservation was stored, not whether all of them could be applied: false for none, true even
// after a failure.
bool tOwnChassisModel::reboot()
{
    for (tLine& l_Line : m_Lines) {
        l_Line = freeLine();
    }
    if (m_StoredReservations.empty()) {
        return false;
    }
    // Re-made without storing, in stored order, each reservation followed by
    // the routes into it; the first failure ends the application.
    const std::vector<tModelReservation> l_Reservations = m_StoredReservations;
    const std::vector<tModelRoute> l_Routes = m_StoredRoutes;
    for (const tModelReservation& l_Reservation : l_Reservations) {
        // Passing false matters: a persistent call would meet the line's own stored record and be
        // refused.
        if (setReservation(l_Reservation.m_Label, l_Reservation.m_Bus, l_Reservation.m_Line, 1, false) != 0) {
            return true;
        }
        // Stored routes carry no label, so the reservation's label is used. The reservation must
        // already be live, or setRoute would answer kNotReserved.
        for (const tModelRoute& l_Route : l_Routes) {
            if (l_Route.m_Values[2] == l_Reservation.m_Bus && l_Route.m_Values[3] == l_Reservation.m_Line &&
                setRoute(l_Reservation.m_Label, l_Route.m_Values[0], l_Route.m_Values[1], l_Route.m_Values[2],
                         l_Route.m_Values[3], l_Route.m_Values[4], false) != 0) {
                return true;
            }
        }
    }
    return true;
}

// Lists live routes, stored or not; a line with two sources yields two entries.
std::vector<tModelRoute> tOwnChassisModel::connections() const
{
    std::vector<tModelRoute> l_Routes;
    for (size_t l_Index = 0; l_Index < m_Lines.size(); ++l_Index) {
        const tLine& l_Line = m_Lines[l_Index];
        const int32_t l_Bus = m_Buses[l_Index / 8];
        const int32_t l_LineNumber = static_cast<int32_t>(l_Index % 8);
        if (driven(l_Line)) {
            l_Routes.push_back(tModelRoute{{l_Line.m_SourceBus, l_Line.m_SourceLine, l_Bus, l_LineNumber,
                                            hasSecondSource(l_Line) ? 1 : l_Line.m_RouteMode}});
        }
        if (hasSecondSource(l_Line)) {
            l_Routes.push_back(
                tModelRoute{{l_Line.m_SecondSourceBus, l_Line.m_SecondSourceLine, l_Bus, l_LineNumber, 1}});
        }
    }
    // Sorting makes the result independent of the bus order and of which source was connected
    // first, so two lists can be compared directly.
    std::sort(l_Routes.begin(), l_Routes.end());
    return l_Routes;
}

} // namespace nQorTest
