// Tests of the route rules: each rule's function answers 0 for a request
// that meets it and the rule's code for one that breaks it.
#include "source/tRouteRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qorpxitrm.h"
#include "source/iTriggerChassis.h"
#include "source/tLineState.h"
#include "source/tOwnChassisTestSupport.h"

using namespace nQORPXITRM_4_0_1;

namespace {

// Feeds the route rules hand-built line states and client labels, then compares the returned code
// and, where a rule picks a source, the tRouteSource it writes through the pointer. Larger sets of
// cases sit in tables, and SCOPED_TRACE names the failing row. The line states come from line(),
// where -1 stands for no source and the owner is this label or none. The stored-route rules work
// on lists of reservations and routes instead, and the last test covers how a returned code is
// recorded in a tStatus.
const tClientLabel kAlice = boost::make_shared<const std::string>("A");

// A line reserved by kAlice (or free), driven from up to two sources.
tLineState line(bool a_Reserved, int32_t a_SourceBus = -1, int32_t a_SourceLine = -1, int32_t a_Mode = 0,
                int32_t a_SecondBus = -1, int32_t a_SecondLine = -1)
{
    tLineState l_State;
    // An empty label is what marks the line as free; a reserved line always belongs to "A".
    l_State.m_Owner = a_Reserved ? kAlice : tClientLabel();
    l_State.m_SourceBus = a_SourceBus;
    l_State.m_SourceLine = a_SourceLine;
    l_State.m_RouteMode = a_Mode;
    l_State.m_SecondSourceBus = a_SecondBus;
    l_State.m_SecondSourceLine = a_SecondLine;
    return l_State;
}

} // namespace

TEST(tRouteRules, ChassisCanRouteWithOtherThanOneBusTheMakersNameAndARouter)
{
    struct tCase {
        size_t m_Buses;
        const char* m_Maker;
        bool m_Router;
        bool m_CanRoute;
    };
    // Each refused row breaks just one condition: a single bus, a wrong maker's name or no router.
    // Zero buses still pass, so the rule is "not exactly one" rather than "at least two", and
    // "qor" shows that the name is compared with its case.
    const tCase kCases[] = {
        {2, "Qor", true, true},  {3, "Qor", true, true},   {0, "Qor", true, true},  {1, "Qor", true, false},
        {2, "qor", true, false}, {2, "Other", true, false}, {2, "Qor", false, false},
    };
    for (const tCase& l_Case : kCases) {
        SCOPED_TRACE(std::to_string(l_Case.m_Buses) + " " + l_Case.m_Maker + " " + std::to_string(l_Case.m_Router));
        EXPECT_EQ(ChassisCanRoute(l_Case.m_Buses, l_Case.m_Maker, l_Case.m_Router), l_Case.m_CanRoute);
        // Takes the answer expected above as its input, so a wrong answer from ChassisCanRoute
        // cannot disturb this check.
        EXPECT_EQ(CheckChassisCanRoute(l_Case.m_CanRoute), l_Case.m_CanRoute ? 0 : kPXISA_ErrorUnsupported);
    }
}

TEST(tRouteRules, RequestRules)
{
    const tClientLabel l_Alice = MakeClientLabel("A");
    const tClientLabel l_AliceAgain = MakeClientLabel("A"); // another object, the same client
    const tClientLabel l_Bob = MakeClientLabel("B");
    EXPECT_EQ(CheckRouteJoinsTwoBuses(1, 2), 0);
    EXPECT_EQ(CheckRouteJoinsTwoBuses(2, 2), kPXISA_ErrorUnsupported);
    EXPECT_EQ(CheckRequestHasClient(l_Alice), 0);
    EXPECT_EQ(CheckRequestHasClient(tClientLabel()), kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(CheckDestinationReservedByClient(line(true), l_Alice), 0);
    // The owner inside line(true) is kAlice, a different object from both labels made here, so
    // this holds only if clients are compared by the label's text and not by its pointer.
    EXPECT_EQ(CheckDestinationReservedByClient(line(true), l_AliceAgain), 0);
    EXPECT_EQ(CheckDestinationReservedByClient(line(true), l_Bob), kPXISA_ErrorLineNotReserved);
    EXPECT_EQ(CheckDestinationReservedByClient(line(false), l_Alice), kPXISA_ErrorLineNotReserved);
    // A request without a client must not match a reserved line; it gets the same code as a wrong
    // client or a free line.
    EXPECT_EQ(CheckDestinationReservedByClient(line(true), tClientLabel()), kPXISA_ErrorLineNotReserved);
}

TEST(tRouteRules, DestinationTakesOneSourceOrTwoInModeOne)
{
    struct tCase {
        const char* m_Name;
        tLineState m_Destination;
        int32_t m_Mode;
        int32_t m_Code;
        tRouteSource m_Taken;
    };
    const tCase kCases[] = {
        {"free line, mode 0", line(true), 0, 0, tRouteSource::kFirst},
        {"free line, mode 1", line(true), 1, 0, tRouteSource::kFirst},
        {"mode-1 route, mode 1", line(true, 1, 3, 1), 1, 0, tRouteSource::kSecond},
        {"mode-1 route, mode 0", line(true, 1, 3, 1), 0, kPXISA_ErrorLineDriven, tRouteSource::kFirst},
        {"mode-0 route, mode 1", line(true, 1, 3, 0), 1, kPXISA_ErrorLineDriven, tRouteSource::kFirst},
        {"mode-0 route, mode 0", line(true, 1, 3, 0), 0, kPXISA_ErrorLineDriven, tRouteSource::kFirst},
        {"two sources, mode 1", line(true, 1, 3, 1, 3, 3), 1, kPXISA_ErrorLineDriven, tRouteSource::kFirst},
    };
    for (const tCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        // Refused rows expect this starting value, so a refusal must not leave kSecond behind.
        tRouteSource l_Taken = tRouteSource::kFirst;
        EXPECT_EQ(CheckDestinationTakesRoute(l_Case.m_Destination, l_Case.m_Mode, &l_Taken), l_Case.m_Code);
        EXPECT_EQ(l_Taken, l_Case.m_Taken);
    }
}

TEST(tRouteRules, RouteMayNotRunBackToItsSourcesBus)
{
    // The new route runs to bus 2 line 3; the source bus' line 3 is checked.
    EXPECT_EQ(CheckRouteDoesNotRunBack(line(false), 2, 3), 0);
    EXPECT_EQ(CheckRouteDoesNotRunBack(line(true, 2, 3), 2, 3), kPXISA_ErrorUnsupported);
    // Here the first source, 3/3, is harmless and the second, 2/3, closes the loop, so both have
    // to be compared.
    EXPECT_EQ(CheckRouteDoesNotRunBack(line(true, 3, 3, 1, 2, 3), 2, 3), kPXISA_ErrorUnsupported);
    // Bus and line must both match for a refusal: 3/3 differs in the bus, and 2/4 below differs in
    // the line.
    EXPECT_EQ(CheckRouteDoesNotRunBack(line(true, 3, 3), 2, 3), 0);
    EXPECT_EQ(CheckRouteDoesNotRunBack(line(true, 2, 4), 2, 3), 0);
}

TEST(tRouteRules, RouteToClearIsTheGivenSourceOrEverySource)
{
    const tClientLabel l_Alice = MakeClientLabel("A");
    const tClientLabel l_Bob = MakeClientLabel("B");
    struct tCase {
        const char* m_Name;
        tLineState m_Destination;
        const tClientLabel* m_pLabel;
        int32_t m_SourceBus;
        int32_t m_SourceLine;
        int32_t m_Code;
        tRouteSource m_Cleared;
    };
    // With sources 1/3 and 3/3 on the destination, naming 3/3 selects kSecond, while -1/-1 selects
    // every source. A source given only by its bus, 1/-1, counts as not given and clears
    // everything too.
    const tCase kCases[] = {
        {"free line", line(false), &l_Alice, -1, -1, kPXISA_ErrorInvalidParameter, tRouteSource::kEvery},
        {"another client's line", line(true, 1, 3), &l_Bob, -1, -1, kPXISA_ErrorLineReservedByOther,
         tRouteSource::kEvery},
        {"nothing drives it", line(true), &l_Alice, -1, -1, kPXISA_ErrorInvalidParameter, tRouteSource::kEvery},
        {"every source", line(true, 1, 3), &l_Alice, -1, -1, 0, tRouteSource::kEvery},
        {"half a source means none", line(true, 1, 3), &l_Alice, 1, -1, 0, tRouteSource::kEvery},
        {"first source", line(true, 1, 3, 1, 3, 3), &l_Alice, 1, 3, 0, tRouteSource::kFirst},
        {"second source", line(true, 1, 3, 1, 3, 3), &l_Alice, 3, 3, 0, tRouteSource::kSecond},
        {"source not driving it", line(true, 1, 3), &l_Alice, 3, 3, kPXISA_ErrorInvalidParameter,
         tRouteSource::kEvery},
    };
    for (const tCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        // Starts at kEvery, the value that the refused rows expect to find afterwards.
        tRouteSource l_Cleared = tRouteSource::kEvery;
        EXPECT_EQ(CheckRouteToClear(l_Case.m_Destination, *l_Case.m_pLabel, l_Case.m_SourceBus, l_Case.m_SourceLine,
                                    &l_Cleared),
                  l_Case.m_Code);
        EXPECT_EQ(l_Cleared, l_Case.m_Cleared);
    }
}

TEST(tRouteRules, StoredRouteRules)
{
    const std::vector<tStoredReservation> l_Reservations = {nQorTest::storedReservation("B", 2, 3),
                                                            nQorTest::storedReservation("A", 2, 4)};
    const std::vector<tStoredRoute> l_Routes = {nQorTest::storedRoute(1, 4, 2, 4)};
    struct tCase {
        const char* m_Name;
        tStoredRoute m_Route;
        int32_t m_Code;
    };
    // The rule receives no client label, so a reservation stored by anyone is enough. In the last
    // row both the mode and the routed destination are wrong, and the mode's code is the one
    // returned, not kPXISA_ErrorLineDriven.
    const tCase kCases[] = {
        {"destination stored by another client", nQorTest::storedRoute(1, 3, 2, 3), 0},
        {"destination not stored", nQorTest::storedRoute(1, 5, 2, 5), kPXISA_ErrorInvalidParameter},
        {"mode 1", nQorTest::storedRoute(1, 3, 2, 3, 1), kPXISA_ErrorInvalidParameter},
        {"destination routed already", nQorTest::storedRoute(3, 4, 2, 4), kPXISA_ErrorLineDriven},
        // The destination's reservation is checked first, then the mode.
        {"not stored and mode 1", nQorTest::storedRoute(1, 5, 2, 5, 1), kPXISA_ErrorInvalidParameter},
        {"mode 1 into a routed destination", nQorTest::storedRoute(3, 4, 2, 4, 1), kPXISA_ErrorInvalidParameter},
    };
    for (const tCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        EXPECT_EQ(CheckRouteMayBeStored(l_Reservations, l_Routes, l_Case.m_Route), l_Case.m_Code);
    }
    EXPECT_EQ(CheckStorableRouteMode(0), 0);
    EXPECT_EQ(CheckStorableRouteMode(1), kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(CheckStoredClearNamesNoSource(-1, -1), 0);
    EXPECT_EQ(CheckStoredClearNamesNoSource(2, -1), kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(CheckStoredClearNamesNoSource(-1, 0), kPXISA_ErrorInvalidParameter);
}

TEST(tRouteRules, RefusalIsRecordedAtTheCallersLineAndTheFirstErrorWins)
{
    tStatus l_Status;
    EXPECT_TRUE(QOR_RECORD_REFUSAL(l_Status, 0));
    EXPECT_EQ(l_Status.code, 0);
    // Must stay directly above the macro call, because the expected line is computed as the next
    // one.
    const uint32_t l_Line = __LINE__ + 1;
    EXPECT_FALSE(QOR_RECORD_REFUSAL(l_Status, kPXISA_ErrorLineDriven));
    EXPECT_EQ(l_Status.code, kPXISA_ErrorLineDriven);
    EXPECT_EQ(l_Status.line, l_Line);
    EXPECT_NE(std::string(l_Status.file).find("tRouteRules_test.cpp"), std::string::npos);
    // The second refusal still returns false, but the status keeps the first code.
    EXPECT_FALSE(QOR_RECORD_REFUSAL(l_Status, kPXISA_ErrorUnsupported));
    EXPECT_EQ(l_Status.code, kPXISA_ErrorLineDriven);
}
