// Persistent requests whose save fails, on the four-chassis system through
// the library's twin (its system calls of the durable replace fail on
// command): every persistent request, with every way its save fails, answers
// -52008 and leaves the lines (the other vendor's included), the hardware and
// the storage file as they were; a failed save on one chassis is not written
// by a later good save on another; and a file that cannot be put back after
// a rename is named in the diagnostic log.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "qorpxitrm.h"
#include "reliability/QorTestFaultHooks.h"
#include "reliability/tFaultBench.h"
#include "support/tSystemCallFaults.h"
#include "support/tTestRoot.h"

namespace {

using namespace nQorTest;

// Every way a save fails that leaves the file as it was.
struct tSaveFault {
    tWriteStep m_Step;
    uint32_t m_Times; // 0: every time
    const char* m_Name;
};
const tSaveFault kSaveFaults[] = {
    {kStepOpenFolder, 0, "the folder cannot be opened (no read access)"},
    {kStepOpenTemp, 0, "the temporary file cannot be created"},
    {kStepWriteTemp, 0, "the disk is full"},
    {kStepFlushTemp, 0, "the file flush fails"},
    {kStepReplace, 0, "the rename fails"},
    {kStepFlushFolder, 1, "the folder flush after the rename fails (the old text is put back)"},
};

// Makes the twin's saves fail until it goes out of scope.
class tFailingSaves {
public:
    explicit tFailingSaves(const tSaveFault& a_Fault) { QorTest_FailWriteStep(a_Fault.m_Step, a_Fault.m_Times); }
    ~tFailingSaves() { QorTest_FailWriteStep(kStepNone, 0); }
    tFailingSaves(const tFailingSaves&) = delete;
    tFailingSaves& operator=(const tFailingSaves&) = delete;
};

// Every line of buses 1 and 2 as a_Handle reads it: code, state, owner and
// the source of a driven line.
std::string lines(uint32_t a_Handle)
{
    std::string l_Text;
    for (int32_t l_Bus = 1; l_Bus <= 2; ++l_Bus) {
        for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
            int32_t l_State = -1;
            int32_t l_SourceBus = -1;
            int32_t l_SourceLine = -1;
            char l_Owner[256] = "";
            const int32_t l_Code = PXISA_ChassisTrig_GetLineInformation(a_Handle, l_Bus, l_Line, &l_State,
                                                                        &l_SourceBus, &l_SourceLine, l_Owner);
            l_Text += std::to_string(l_Bus) + "." + std::to_string(l_Line) + "=" + std::to_string(l_Code) + ":" +
                      std::to_string(l_State) + l_Owner;
            if (l_State == 2) {
                l_Text += "<" + std::to_string(l_SourceBus) + "." + std::to_string(l_SourceLine);
            }
            l_Text += " ";
        }
    }
    return l_Text;
}

// The stored entry of a_pKey, printed unformatted; empty when there is none.
std::string storedEntry(const std::string& a_Stored, const char* a_pKey)
{
    std::string l_Text;
    cJSON* l_pRoot = cJSON_Parse(a_Stored.c_str());
    const cJSON* l_pEntry = nullptr;
    cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pRoot, "ChassisTriggerEntry"))
    {
        const cJSON* l_pKey = cJSON_GetObjectItemCaseSensitive(l_pEntry, "ChassisID");
        if (cJSON_IsString(l_pKey) && std::strcmp(l_pKey->valuestring, a_pKey) == 0) {
            char* l_pPrinted = cJSON_PrintUnformatted(l_pEntry);
            l_Text = l_pPrinted;
            cJSON_free(l_pPrinted);
        }
    }
    cJSON_Delete(l_pRoot);
    return l_Text;
}

struct tRequest {
    const char* m_Name;
    bool m_OtherVendor; // also made on the other vendor's chassis
    std::function<int32_t(uint32_t)> m_Make;
};

// A persistent client P holds 2.0 and 2.4 and the route 1.4 > 2.4; each
// request works on lines of its own.
const tRequest kRequests[] = {
    {"reserve", true, [](uint32_t a_P) { return PXISA_ChassisTrig_SetReservation(a_P, 2, 1, 1); }},
    {"reserve several", true,
     [](uint32_t a_P) {
         const int32_t l_Buses[] = {2, 2};
         const int32_t l_Lines[] = {2, 3};
         int32_t l_Failed = 99;
         return PXISA_ChassisTrig_SetReservationMultiple(a_P, 2, l_Buses, l_Lines, &l_Failed);
     }},
    {"route", true, [](uint32_t a_P) { return PXISA_ChassisTrig_SetRoute(a_P, 1, 0, 2, 0); }},
    {"extension route", false, [](uint32_t a_P) { return QORPXI_ChassisTrig_SetRoute(a_P, 1, 0, 2, 0, 0); }},
    {"release", false, [](uint32_t a_P) { return PXISA_ChassisTrig_SetReservation(a_P, 2, 0, 0); }},
    {"clear route", false, [](uint32_t a_P) { return PXISA_ChassisTrig_ClearRoute(a_P, 2, 4); }},
    {"extension clear route", false, [](uint32_t a_P) { return QORPXI_ChassisTrig_ClearRoute(a_P, -1, -1, 2, 4); }},
    {"clear all", false, [](uint32_t a_P) { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(a_P); }},
};

// Every persistent request, on an own chassis and (where the other vendor
// undoes it) on another vendor's, with every way its save fails: -52008,
// and the lines as every client reads them, the hardware and the file as
// before. The same request then succeeds.
TEST(FailedSave, EveryPersistentRequestAndEveryFaultChangesNothing)
{
    const char* const kKeys[] = {kOwnKey1, kVendorKey3};
    for (const char* l_pKey : kKeys) {
        const bool l_Vendor = l_pKey == kVendorKey3;
        for (const tRequest& l_Request : kRequests) {
            if (l_Vendor && !l_Request.m_OtherVendor) {
                continue;
            }
            for (const tSaveFault& l_Fault : kSaveFaults) {
                SCOPED_TRACE(std::string(l_pKey) + ": " + l_Request.m_Name + ": " + l_Fault.m_Name);
                tFaultBench l_Bench;
                ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
                uint32_t l_P = 0;
                uint32_t l_Observer = 0;
                ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(l_pKey, "P", &l_P, 1));
                ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(l_pKey, "observer", &l_Observer, 0));
                ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 0, 1));
                ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 4, 1));
                ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(l_P, 1, 4, 2, 4));
                const std::string l_Lines = lines(l_Observer);
                const std::string l_Stored = l_Bench.storedSettings();
                const std::vector<tModelRoute> l_Hardware = l_Bench.hardware(kOwnResource1);
                {
                    tFailingSaves l_Failing(l_Fault);
                    EXPECT_EQ(kQorPxiTrm_ErrorOSFault, l_Request.m_Make(l_P));
                }
                EXPECT_EQ(l_Lines, lines(l_Observer));
                EXPECT_EQ(l_Stored, l_Bench.storedSettings());
                EXPECT_EQ(l_Hardware.size(), l_Bench.hardware(kOwnResource1).size());
                EXPECT_FALSE(l_Bench.system().root().exists("qor-rt/system/pxi/pxitriggers.json.tmp"));
                EXPECT_EQ(0, l_Request.m_Make(l_P)) << "made again";
                QORPXI_ChassisTrig_FinalizeService();
                if (::testing::Test::HasFailure()) {
                    return;
                }
            }
        }
    }
}

// A save that fails on one chassis, then a good save on another: the entry
// of the first is written as it was before the refused request (what the
// entry printed for the failed save is not kept).
TEST(FailedSave, IsNotWrittenByTheNextSaveOfAnotherChassis)
{
    const tSaveFault kFault = {kStepOpenTemp, 1, "the temporary file cannot be created once"};
    for (const tRequest& l_Request : kRequests) {
        SCOPED_TRACE(l_Request.m_Name);
        tFaultBench l_Bench;
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        uint32_t l_P = 0;
        uint32_t l_Q = 0;
        ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey1, "P", &l_P, 1));
        ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey2, "Q", &l_Q, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 0, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 4, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(l_P, 1, 4, 2, 4));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Q, 1, 1, 1));
        const std::string l_First = storedEntry(l_Bench.storedSettings(), kOwnKey1);
        ASSERT_NE("", l_First);
        {
            tFailingSaves l_Failing(kFault);
            EXPECT_EQ(kQorPxiTrm_ErrorOSFault, l_Request.m_Make(l_P));
        }
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Q, 1, 2, 1));
        EXPECT_EQ(l_First, storedEntry(l_Bench.storedSettings(), kOwnKey1));
        EXPECT_NE(std::string::npos, storedEntry(l_Bench.storedSettings(), kOwnKey2).find("\"Line\":2"));
        QORPXI_ChassisTrig_FinalizeService();
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

// The folder flush after the rename fails, and again when the old text is
// put back: -52008 all the same, and the diagnostic log says that the file
// may hold the refused change, besides the line of the failed call.
TEST(FailedSave, FileThatCannotBePutBackIsNamedInTheDiagnosticLog)
{
    tFaultBench l_Bench;
    const std::string l_Log = l_Bench.system().root().pathOf("diagnostic.log");
    nQorTest::setEnvironment("QORPXITRM_LOG", l_Log.c_str());
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_P = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey1, "P", &l_P, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 0, 1));
    {
        const tSaveFault kFault = {kStepFlushFolder, 2, "the folder flush fails twice"};
        tFailingSaves l_Failing(kFault);
        EXPECT_EQ(kQorPxiTrm_ErrorOSFault, PXISA_ChassisTrig_SetReservation(l_P, 2, 1, 1));
    }
    QORPXI_ChassisTrig_FinalizeService();
    nQorTest::setEnvironment("QORPXITRM_LOG", nullptr);
    const std::string l_Text = l_Bench.system().root().exists("diagnostic.log")
                                   ? l_Bench.system().root().readFile("diagnostic.log")
                                   : std::string();
    const size_t l_Event = l_Text.find("\"event\":\"storage file holds a refused change\"");
    const size_t l_Call = l_Text.find("\"call\":\"PXISA_ChassisTrig_SetReservation\"");
    EXPECT_NE(std::string::npos, l_Event) << l_Text;
    EXPECT_NE(std::string::npos, l_Call) << l_Text;
    EXPECT_LT(l_Event, l_Call) << "the event is written during the call, its line after it";
}

} // namespace
