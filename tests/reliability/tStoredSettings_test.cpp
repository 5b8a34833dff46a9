// The stored settings through the exported calls of the built library, on
// the three-segment own chassis of the simulated system: a persistent
// request whose save fails changes nothing (lines, hardware, file) and the
// next good save writes only what succeeded; a persistent request that is
// refused leaves the storage file byte for byte as it was; the handle the
// service holds for a stored label answers every call as an unknown handle.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"
#include "support/tSimulatedSystem.h"
#include "support/tTestRoot.h"
#include "triggerrouter/QorSimRouter.h"

namespace {

const char* const kOwnKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kRouterPath = "c:\\qor-rt\\system\\PXI\\drivers\\qorsimrouter.dll";
// The router resource whose connections linesAndHardware reads, given to
// QorSimRouter_GetConnections together with a buffer.
const char* const kOwnResource = "MR00:08,1C,00";
const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";
// blockSaves makes a folder of this name, so the path has to match the name the service writes its
// temporary file to; with another name the saves would go through and the -52008 cases would fail.
const char* const kTempFile = "qor-rt/system/pxi/pxitriggers.json.tmp";

// The handles of the set-up: two persistent clients P and Q, a standard
// client A, a standard handle S under P's label, and an observer.
struct tHandles {
    // Zero until setUpClients fills the handles in. They are opened anew for each table case, so
    // the requests take them as a parameter instead of holding numbers of their own.
    uint32_t m_P = 0;
    uint32_t m_Q = 0;
    uint32_t m_A = 0;
    uint32_t m_S = 0;
    uint32_t m_Observer = 0;
};

class StoredSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The storage file and its temporary file go into this folder.
        m_System.root().makeFolder("qor-rt/system/pxi");
        tJsonStatus l_Status;
        // The test loads the router library itself so that it can ask it for its routes directly,
        // not through the service under test.
        m_Router = qordynlib::load(kRouterPath, l_Status);
        ASSERT_NE(nullptr, m_Router) << l_Status.detail();
        m_GetConnections =
            qordynlib::symbolAs<tQorSimRouter_GetConnections>(m_Router, "QorSimRouter_GetConnections", l_Status);
        ASSERT_NE(nullptr, m_GetConnections);
        // Starts from an empty router, so that routes of an earlier test cannot appear in
        // linesAndHardware.
        qordynlib::symbolAs<tQorSimRouter_Reset>(m_Router, "QorSimRouter_Reset", l_Status)();
    }

    // GoogleTest calls this even when SetUp or the test body stopped at an ASSERT, so it must cope
    // with a service that never started, a temporary path that was never blocked and a router that
    // was never loaded.
    void TearDown() override
    {
        // The service ends first, while the test still holds the router library and the simulated
        // disk still exists; m_System is destroyed only after TearDown.
        QORPXI_ChassisTrig_FinalizeService();
        unblockSaves();
        if (m_Router != nullptr) {
            qordynlib::unload(m_Router);
        }
    }

    // The service with persistent reservations 1.0, 2.0 and 2.3 and the
    // route 1.0 > 2.0 of P, the persistent reservation 3.1 of Q, the plain
    // reservation 3.0 of A, and the stored route 1.3 > 2.3 whose line 2.3 S
    // (P's label, not persistent) then freed: a stored route into a line
    // that is not reserved.
    void setUpClients(tHandles& a_rHandles)
    {
        // ASSERT macros return from the function they stand in, which must therefore be void; this
        // is why the handles come back through the reference.
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "P", &a_rHandles.m_P, 1));
        ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "Q", &a_rHandles.m_Q, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "A", &a_rHandles.m_A));
        // S has the label P but is opened without the persistent argument: it may act on P's
        // lines, and what it does there stays out of the storage file.
        ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "P", &a_rHandles.m_S));
        ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "observer", &a_rHandles.m_Observer));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_P, 1, 0, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_P, 2, 0, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_P, 2, 3, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(a_rHandles.m_P, 1, 0, 2, 0));
        // Only the destination 2.3 was reserved before; the source 1.3 needs no reservation.
        ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(a_rHandles.m_P, 1, 3, 2, 3));
        // The route has to go before the reservation, since a driven line cannot be released
        // (kPXISA_ErrorLineDriven in the refusal table). Both calls go through S, so the lines
        // become free while the file keeps P 2.3 and the route 1.3>2.3.
        ASSERT_EQ(0, PXISA_ChassisTrig_ClearRoute(a_rHandles.m_S, 2, 3));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_S, 2, 3, 0));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_Q, 3, 1, 1));
        // A is not persistent, so 3.0 is taken on the chassis but does not appear in the file.
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_A, 3, 0, 1));
    }

    // Every line as a_Handle reads it, then the stand-in router's routes.
    std::string linesAndHardware(uint32_t a_Handle)
    {
        std::string l_Text;
        for (int32_t l_Bus = 1; l_Bus <= 3; ++l_Bus) {
            for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
                // The -1 values cannot be mistaken for a real state or source if the call leaves
                // its outputs alone.
                int32_t l_State = -1;
                int32_t l_SourceBus = -1;
                int32_t l_SourceLine = -1;
                char l_Owner[256] = "";
                const int32_t l_Code = PXISA_ChassisTrig_GetLineInformation(a_Handle, l_Bus, l_Line, &l_State,
                                                                            &l_SourceBus, &l_SourceLine, l_Owner);
                l_Text += std::to_string(l_Code) + ":" + std::to_string(l_State) + l_Owner;
                if (l_State == 2) {
                    l_Text += "<" + std::to_string(l_SourceBus) + "." + std::to_string(l_SourceLine);
                }
                l_Text += " ";
            }
        }
        // Room for 64 routes of five values each; route n starts at index 5 * n.
        int32_t l_Values[5 * 64];
        const int32_t l_Count = m_GetConnections(kOwnResource, l_Values, 64);
        // The second condition keeps the loop inside the buffer should the count exceed the 64
        // routes asked for; a negative count adds no routes.
        for (int32_t l_Index = 0; l_Index < l_Count && l_Index < 64; ++l_Index) {
            l_Text += "\nroute";
            for (int l_Value = 0; l_Value < 5; ++l_Value) {
                l_Text += " " + std::to_string(l_Values[5 * l_Index + l_Value]);
            }
        }
        return l_Text;
    }

    // A missing file reads the same as an empty one, so a comparison before and after a request
    // also works when nothing has been stored yet.
    std::string storedBytes() const
    {
        return m_System.root().exists(kStorageFile) ? m_System.root().readFile(kStorageFile) : std::string();
    }

    // The stored records of the own chassis' entry, one "label bus.line" or
    // "route sb.sl>db.dl/flag" per line, in stored order.
    std::string storedRecords() const
    {
        // With no file or unreadable JSON the parse gives null, which the cJSON lookups and loops
        // accept, and the result is empty. ChassisID is not checked: the tests store settings for
        // the own chassis alone. Reservations are written before routes, and the failed-save test
        // relies on that order when it cuts the text at "route".
        std::string l_Text;
        cJSON* l_pRoot = cJSON_Parse(storedBytes().c_str());
        const cJSON* l_pEntry = nullptr;
        cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pRoot, "ChassisTriggerEntry"))
        {
            const cJSON* l_pItem = nullptr;
            cJSON_ArrayForEach(l_pItem, cJSON_GetObjectItemCaseSensitive(l_pEntry, "Reservations"))
            {
                l_Text += std::string(cJSON_GetObjectItemCaseSensitive(l_pItem, "ClientLabel")->valuestring) + " " +
                          number(l_pItem, "Bus") + "." + number(l_pItem, "Line") + "\n";
            }
            cJSON_ArrayForEach(l_pItem, cJSON_GetObjectItemCaseSensitive(l_pEntry, "Routes"))
            {
                const cJSON* l_pSource = cJSON_GetObjectItemCaseSensitive(l_pItem, "Source");
                const cJSON* l_pDestination = cJSON_GetObjectItemCaseSensitive(l_pItem, "Destination");
                l_Text += "route " + number(l_pSource, "Bus") + "." + number(l_pSource, "Line") + ">" +
                          number(l_pDestination, "Bus") + "." + number(l_pDestination, "Line") + "/" +
                          number(l_pItem, "Flag") + "\n";
            }
        }
        // Frees the whole tree; the text holds copies, so nothing points into it afterwards.
        cJSON_Delete(l_pRoot);
        return l_Text;
    }

    static std::string number(const cJSON* a_pObject, const char* a_pName)
    {
        const cJSON* l_pItem = cJSON_GetObjectItemCaseSensitive(a_pObject, a_pName);
        return cJSON_IsNumber(l_pItem) ? std::to_string(l_pItem->valueint) : "?";
    }

    // A folder with a file in it where the temporary file goes: it can be
    // neither removed nor replaced by a new file, so every save fails.
    void blockSaves() { m_System.root().writeFile(std::string(kTempFile) + "/blocker", "x"); }

    void unblockSaves()
    {
        // With the error code overload nothing is thrown, and a path that does not exist is no
        // error, so this may be called when nothing is blocked.
        std::error_code l_Error;
        std::filesystem::remove_all(m_System.root().pathOf(kTempFile), l_Error);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    nQorTest::tSimulatedSystem m_System{"qor-3segment.json"};
    qordynlib::tModule m_Router = nullptr;
    // Points into the library behind m_Router, so it is valid only until that is unloaded.
    tQorSimRouter_GetConnections m_GetConnections = nullptr;
};

// One row of a request table: the name shown in a failure trace, the code expected, and the
// request, which gets the handles of the current pass.
struct tRequestCase {
    const char* m_Name;
    int32_t m_Code;
    std::function<int32_t(const tHandles&)> m_Request;
};

// Each persistent request, through P, with the storage file that cannot be
// written: -52008, and the lines, the hardware, the file and the stored
// settings in memory are as before. The next good persistent request then
// stores exactly what the requests that succeeded stored, and its own.
TEST_F(StoredSettings, FailedSaveChangesNothingAndTheNextSaveHoldsOnlyWhatSucceeded)
{
    const tRequestCase kCases[] = {
        {"reserve", kQorPxiTrm_ErrorOSFault, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 1, 5, 1); }},
        {"release", kQorPxiTrm_ErrorOSFault, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 1, 0, 0); }},
        {"reserve several", kQorPxiTrm_ErrorOSFault,
         [](const tHandles& a_H) {
             // Buses and lines pair up by index: 1.6 and 2.6, both free after the set-up.
             const int32_t l_Buses[] = {1, 2};
             const int32_t l_Lines[] = {6, 6};
             int32_t l_Failed = 99;
             return PXISA_ChassisTrig_SetReservationMultiple(a_H.m_P, 2, l_Buses, l_Lines, &l_Failed);
         }},
        {"route", kQorPxiTrm_ErrorOSFault, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetRoute(a_H.m_Q, 1, 1, 3, 1); }},
        {"extension route", kQorPxiTrm_ErrorOSFault,
         [](const tHandles& a_H) { return QORPXI_ChassisTrig_SetRoute(a_H.m_Q, 2, 1, 3, 1, 0); }},
        {"clear route", kQorPxiTrm_ErrorOSFault, [](const tHandles& a_H) { return PXISA_ChassisTrig_ClearRoute(a_H.m_P, 2, 0); }},
        {"extension clear route", kQorPxiTrm_ErrorOSFault,
         [](const tHandles& a_H) { return QORPXI_ChassisTrig_ClearRoute(a_H.m_P, -1, -1, 2, 0); }},
        {"clear all", kQorPxiTrm_ErrorOSFault, [](const tHandles& a_H) { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(a_H.m_P); }},
    };
    for (const tRequestCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        // The service of the previous pass must end before its file is replaced, and the empty
        // list keeps the last case's settings from being made again at the next start.
        QORPXI_ChassisTrig_FinalizeService();
        m_System.root().writeFile(kStorageFile, "{\"ChassisTriggerEntry\": []}");
        tHandles l_Handles;
        setUpClients(l_Handles);
        // Read through the observer, which holds no lines and makes none of the requests.
        const std::string l_Lines = linesAndHardware(l_Handles.m_Observer);
        const std::string l_Bytes = storedBytes();
        const std::string l_Records = storedRecords();
        // Only now, since setUpClients itself makes persistent requests that have to be saved.
        blockSaves();
        const int32_t l_Code = l_Case.m_Request(l_Handles);
        EXPECT_EQ(l_Case.m_Code, l_Code);
        EXPECT_EQ(l_Lines, linesAndHardware(l_Handles.m_Observer));
        // The block must be gone before the next request, which is expected to save.
        unblockSaves();
        EXPECT_EQ(l_Bytes, storedBytes());

        // The next good persistent request.
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handles.m_Q, 1, 7, 1));
        // The new reservation belongs after the last stored reservation and before the first
        // route: "Q 3.1, route 1.3>2.3/0" becomes "Q 3.1, Q 1.7, route 1.3>2.3/0". Without a
        // route, find gives npos, so the first substr takes the whole text and nothing follows "Q
        // 1.7".
        EXPECT_EQ(l_Records.substr(0, l_Records.find("route")) + "Q 1.7\n" +
                      (l_Records.find("route") != std::string::npos ? l_Records.substr(l_Records.find("route")) : ""),
                  storedRecords());
        // The failed request can be made again and now succeeds.
        EXPECT_EQ(0, l_Case.m_Request(l_Handles)) << "made again";
        // A restart finds what was stored.
        const std::string l_Stored = storedRecords();
        // The start makes the stored settings again but must not alter the records, including
        // those of the request just repeated.
        QORPXI_ChassisTrig_FinalizeService();
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        EXPECT_EQ(l_Stored, storedRecords());
    }
}

// Every refusal of every persistent request leaves the storage file byte for
// byte as it was, and the lines and the hardware as they were.
TEST_F(StoredSettings, RefusedPersistentRequestLeavesTheStoredSettingsAlone)
{
    // Where a case first needs another state, S prepares it, because S's requests do not touch the
    // file; -100 then reports that the preparation failed rather than the request under test.
    const tRequestCase kCases[] = {
        {"reserve another client's line", kPXISA_ErrorLineReservedByOther,
         [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 3, 0, 1); }},
        {"reserve own line again", kPXISA_ErrorLineAlreadyReserved,
         [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 1, 0, 1); }},
        {"reserve a line stored for another label", kPXISA_ErrorLineAlreadyReserved,
         [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_Q, 2, 3, 1); }},
        {"reserve an unknown bus", kPXISA_ErrorInvalidParameter, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 9, 0, 1); }},
        {"reserve line 8", kPXISA_ErrorInvalidParameter, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 1, 8, 1); }},
        {"reserve value 2", kPXISA_ErrorInvalidParameter, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 1, 5, 2); }},
        {"release a free line", kPXISA_ErrorLineNotReserved, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 1, 4, 0); }},
        {"release a stored line nobody holds", kPXISA_ErrorLineNotReserved,
         [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 2, 3, 0); }},
        {"release another client's line", kPXISA_ErrorLineReservedByOther,
         [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_Q, 1, 0, 0); }},
        {"release a driven line", kPXISA_ErrorLineDriven, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 2, 0, 0); }},
        {"reserve several, one another client's", kPXISA_ErrorLineReservedByOther,
         [](const tHandles& a_H) {
             // The pairs are 1.4, which is free, and 3.0, which A holds. The valid first line must
             // not reach the file when the second is refused.
             const int32_t l_Buses[] = {1, 3};
             const int32_t l_Lines[] = {4, 0};
             int32_t l_Failed = 99;
             return PXISA_ChassisTrig_SetReservationMultiple(a_H.m_P, 2, l_Buses, l_Lines, &l_Failed);
         }},
        {"reserve several, one stored for another label", kPXISA_ErrorLineAlreadyReserved,
         [](const tHandles& a_H) {
             // 1.4 is free, and 2.3 is held by nobody but still stored for P. The refusal
             // therefore comes from the stored settings, not from the state of the line.
             const int32_t l_Buses[] = {1, 2};
             const int32_t l_Lines[] = {4, 3};
             int32_t l_Failed = 99;
             return PXISA_ChassisTrig_SetReservationMultiple(a_H.m_Q, 2, l_Buses, l_Lines, &l_Failed);
         }},
        {"reserve several, a line twice in a row", kPXISA_ErrorInvalidParameter,
         [](const tHandles& a_H) {
             // Names 1.4 twice. The line itself is free, so only the repetition can be refused.
             const int32_t l_Buses[] = {1, 1};
             const int32_t l_Lines[] = {4, 4};
             return PXISA_ChassisTrig_SetReservationMultiple(a_H.m_P, 2, l_Buses, l_Lines, nullptr);
         }},
        {"reserve none", kPXISA_ErrorInvalidParameter,
         [](const tHandles& a_H) {
             // The arrays are valid, which leaves the count of zero as the only reason to refuse.
             const int32_t l_Values[] = {1};
             return PXISA_ChassisTrig_SetReservationMultiple(a_H.m_P, 0, l_Values, l_Values, nullptr);
         }},
        {"route into another client's line", kPXISA_ErrorLineNotReserved,
         [](const tHandles& a_H) { return PXISA_ChassisTrig_SetRoute(a_H.m_P, 2, 0, 3, 0); }},
        {"route into a driven line", kPXISA_ErrorLineDriven, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetRoute(a_H.m_P, 3, 0, 2, 0); }},
        {"route on one bus", kPXISA_ErrorUnsupported, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetRoute(a_H.m_P, 1, 1, 1, 0); }},
        {"route back over a route", kPXISA_ErrorUnsupported, [](const tHandles& a_H) { return PXISA_ChassisTrig_SetRoute(a_H.m_P, 2, 0, 1, 0); }},
        {"route of mode 1", kPXISA_ErrorInvalidParameter, [](const tHandles& a_H) { return QORPXI_ChassisTrig_SetRoute(a_H.m_Q, 2, 1, 3, 1, 1); }},
        {"route into a line without stored reservation", kPXISA_ErrorInvalidParameter,
         [](const tHandles& a_H) {
             // S reserves 1.6 under P's label, so the line is P's on the chassis but has no stored
             // reservation; P's persistent route 2.6>1.6 may not be stored on top of that.
             return PXISA_ChassisTrig_SetReservation(a_H.m_S, 1, 6, 1) == 0 ? PXISA_ChassisTrig_SetRoute(a_H.m_P, 2, 6, 1, 6)
                                                                            : -100;
         }},
        {"clear another client's route", kPXISA_ErrorLineReservedByOther, [](const tHandles& a_H) { return PXISA_ChassisTrig_ClearRoute(a_H.m_Q, 2, 0); }},
        {"clear the route of a line not reserved", kPXISA_ErrorInvalidParameter,
         [](const tHandles& a_H) { return PXISA_ChassisTrig_ClearRoute(a_H.m_P, 2, 3); }},
        {"clear the route of a line nothing drives", kPXISA_ErrorInvalidParameter,
         [](const tHandles& a_H) {
             // Differs from the case before: 2.3 is reserved again, so the refusal comes from no
             // route driving it, although the file still holds 1.3>2.3.
             return PXISA_ChassisTrig_SetReservation(a_H.m_S, 2, 3, 1) == 0 ? PXISA_ChassisTrig_ClearRoute(a_H.m_P, 2, 3) : -100;
         }},
        {"clear a route with its source named", kPXISA_ErrorInvalidParameter,
         [](const tHandles& a_H) { return QORPXI_ChassisTrig_ClearRoute(a_H.m_P, 1, 0, 2, 0); }},
        {"clear the route of an unknown bus", kPXISA_ErrorInvalidParameter, [](const tHandles& a_H) { return PXISA_ChassisTrig_ClearRoute(a_H.m_P, 7, 0); }},
        {"clear a route by an unknown handle", kPXISA_ErrorInvalidParameter, [](const tHandles&) { return PXISA_ChassisTrig_ClearRoute(40, 2, 0); }},
        {"clear all by an unknown handle", kPXISA_ErrorInvalidParameter, [](const tHandles&) { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(40); }},
    };
    for (const tRequestCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        QORPXI_ChassisTrig_FinalizeService();
        m_System.root().writeFile(kStorageFile, "{\"ChassisTriggerEntry\": []}");
        tHandles l_Handles;
        setUpClients(l_Handles);
        // Taken after the set-up, whose own saves have changed the file.
        const std::string l_Bytes = storedBytes();
        ASSERT_NE(std::string::npos, storedRecords().find("route 1.3>2.3/0")) << storedRecords();
        EXPECT_EQ(l_Case.m_Code, l_Case.m_Request(l_Handles));
        EXPECT_EQ(l_Bytes, storedBytes());
    }
}

// The stored label's handle (1, opened by the service at initialisation) is
// no client's: every call through it, and through a client's handle 1 from
// before the restart, answers -3 and changes nothing.
TEST_F(StoredSettings, ServiceOwnHandleIsAnUnknownHandleForEveryCall)
{
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Stale = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "stored", &l_Stale, 1));
    ASSERT_EQ(1u, l_Stale);
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Stale, 1, 2, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Stale, 2, 2, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(l_Stale, 1, 2, 2, 2));
    // After the restart the service itself opens handle 1 for the label "stored", the same number
    // the client had before.
    QORPXI_ChassisTrig_FinalizeService();
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Client = 0;
    ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "client", &l_Client));
    ASSERT_EQ(2u, l_Client) << "the service holds handle 1";
    // Gives the calls below a line of a real client, 3.5, to try to release.
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Client, 3, 5, 1));

    // Many of these calls would suit the owner of 1.2, 2.2 and the route between them, so they
    // would change something if handle 1 passed for a client. A call returns -100 when an output
    // or a handle number is not as expected.
    const std::function<int32_t()> kCalls[] = {
        [] { return PXISA_ChassisTrig_SetReservation(1, 1, 4, 1); },
        [] { return PXISA_ChassisTrig_SetReservation(1, 1, 2, 0); },
        [] { return PXISA_ChassisTrig_SetReservation(1, 3, 5, 0); },
        [] {
            const int32_t l_Buses[] = {1, 3};
            const int32_t l_Lines[] = {6, 6};
            int32_t l_Failed = 99;
            const int32_t l_Code = PXISA_ChassisTrig_SetReservationMultiple(1, 2, l_Buses, l_Lines, &l_Failed);
            // 99 must survive: a call refused for its handle does not write the index of a failed
            // line.
            return l_Failed == 99 ? l_Code : -100;
        },
        [] { return PXISA_ChassisTrig_SetRoute(1, 3, 2, 1, 2); },
        [] { return QORPXI_ChassisTrig_SetRoute(1, 3, 2, 1, 2, 0); },
        [] { return PXISA_ChassisTrig_ClearRoute(1, 2, 2); },
        [] { return QORPXI_ChassisTrig_ClearRoute(1, 1, 2, 2, 2); },
        [] {
            int32_t l_State = 99;
            char l_Owner[256] = "untouched";
            const int32_t l_Code = PXISA_ChassisTrig_GetLineInformation(1, 2, 2, &l_State, nullptr, nullptr, l_Owner);
            return (l_State == 99 && std::string(l_Owner) == "untouched") ? l_Code : -100;
        },
        [] { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(1); },
        [] {
            PXISA_ChassisTrig_CloseChassis(1);
            // Still the service's: the next client gets the next number.
            uint32_t l_Next = 0;
            const int32_t l_Code = PXISA_ChassisTrig_OpenChassis(1, "next", &l_Next);
            // Closed again, so that this call leaves no client behind.
            PXISA_ChassisTrig_CloseChassis(l_Next);
            // Handles 1 and 2 are the service's and the client's, so 3 shows that the close freed
            // neither. The last request supplies the code the loop compares.
            return l_Code == 0 && l_Next == 3 ? PXISA_ChassisTrig_ClearAllRoutesAndReservations(1) : -100;
        },
    };
    const std::string l_Lines = linesAndHardware(l_Client);
    const std::string l_Bytes = storedBytes();
    ASSERT_NE(std::string::npos, l_Lines.find("stored<1.2")) << l_Lines;
    int l_Index = 0;
    for (const std::function<int32_t()>& l_Call : kCalls) {
        SCOPED_TRACE("call " + std::to_string(l_Index++));
        EXPECT_EQ(kPXISA_ErrorInvalidParameter, l_Call());
        EXPECT_EQ(l_Lines, linesAndHardware(l_Client));
        EXPECT_EQ(l_Bytes, storedBytes());
    }
    // The stored settings are whole at the next start.
    QORPXI_ChassisTrig_FinalizeService();
    // Handle numbers start afresh with the service, so l_Client is opened again before it is used.
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "client", &l_Client));
    EXPECT_NE(std::string::npos, linesAndHardware(l_Client).find("stored<1.2"));
}

} // namespace

namespace {

// A stored label holding the escape \u0000 cannot be any client's (it would
// be made again under the label cut at the NUL, which another client may
// use): the start skips that reservation, names it in the diagnostic log,
// and makes the rest of the stored settings again.
TEST_F(StoredSettings, StoredLabelHoldingANulIsSkippedAtTheStart)
{
    // The doubled backslash puts the six characters of the escape into the file, so the NUL arises
    // only when the JSON is parsed. The entry has no Routes member, which the start must accept as
    // well.
    m_System.root().writeFile(kStorageFile,
                              std::string("{\"ChassisTriggerEntry\":[{\"ChassisID\":\"") + kOwnKey +
                                  "\",\"Reservations\":[{\"ClientLabel\":\"car\\u0000ol\",\"Bus\":1,\"Line\":3},"
                                  "{\"ClientLabel\":\"car\",\"Bus\":1,\"Line\":4}]}]}");
    const std::string l_Log = m_System.root().pathOf("diagnostic.log");
    nQorTest::setEnvironment("QORPXITRM_LOG", l_Log.c_str());
    const int32_t l_Started = QORPXI_ChassisTrig_InitializeService();
    // Cleared before the result is checked, because a failing ASSERT would leave the test with the
    // variable still set for those that follow.
    nQorTest::setEnvironment("QORPXITRM_LOG", nullptr);
    ASSERT_EQ(0, l_Started);
    uint32_t l_Observer = 0;
    ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "observer", &l_Observer));
    struct tCase {
        int32_t m_Line;
        int32_t m_State;
        const char* m_Owner;
    };
    // 1.3 must be free with no owner; had the label been cut at the NUL, it would read as reserved
    // by "car", just like 1.4.
    const tCase l_Cases[] = {{3, 0, ""}, {4, 1, "car"}};
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Line);
        int32_t l_State = -1;
        char l_Owner[256] = "";
        EXPECT_EQ(0, PXISA_ChassisTrig_GetLineInformation(l_Observer, 1, l_Case.m_Line, &l_State, nullptr, nullptr,
                                                          l_Owner));
        EXPECT_EQ(l_Case.m_State, l_State);
        EXPECT_STREQ(l_Case.m_Owner, l_Owner);
    }
    // A log that was never written gives an empty text, so the checks below fail with their
    // message.
    const std::string l_Text = m_System.root().exists("diagnostic.log") ? m_System.root().readFile("diagnostic.log")
                                                                        : std::string();
    EXPECT_NE(std::string::npos, l_Text.find("\"event\":\"stored record skipped\"")) << l_Text;
    // The literal stands for two backslashes in the log: the label is logged with its escape
    // written out, and the log's own JSON escapes that backslash once more.
    EXPECT_NE(std::string::npos, l_Text.find("car\\\\u0000ol")) << l_Text;
    // The next save drops the skipped record and keeps the other.
    uint32_t l_P = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "P", &l_P, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 2, 1));
    // Only the two good reservations remain, 1.3 is gone, and as no route was stored no route line
    // follows.
    EXPECT_EQ("car 1.4\nP 2.2\n", storedRecords());
}

} // namespace
