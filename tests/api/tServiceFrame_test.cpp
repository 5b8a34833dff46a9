// Tests of the service frame through the exported calls, with test doubles
// in place of the manager and the device database: forwarding, results,
// exceptions at the export boundary, the lifecycle, label screening and the
// service lock.
#include "source/tServiceFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qorpxitrm.h"
#include "support/tTestRoot.h"
#include "tFakeService.h"

namespace {

using nQorTest::g_FakeService;
// A single brace level lists the expected log lines in call order, so comparing two of these
// checks the order and the count of calls as well as their text.
typedef std::vector<std::string> tCalls;

// The service is one global state behind the exported calls, so a test must neither inherit a
// manager nor leave one behind. The fixture finalises on both sides of a test, and the doubles'
// counters then show whether everything built was destroyed again.
class tServiceFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A disk with its storage folder, which the service locks.
        m_Root.makeFolder("qor-rt/system/pxi");
        // Finalising comes before the reset, so that destructor lines logged by a service still
        // standing are wiped and do not show up in the test's own log.
        QORPXI_ChassisTrig_FinalizeService();
        g_FakeService.reset();
    }
    void TearDown() override
    {
        // Tests may end with the service initialised. It has to be finalised before the counts are
        // read, and the counts have to be read before the reset.
        QORPXI_ChassisTrig_FinalizeService();
        EXPECT_EQ(g_FakeService.m_LiveManagers, 0);
        EXPECT_EQ(g_FakeService.m_LiveDatabases, 0);
        EXPECT_EQ(g_FakeService.m_pInstance, nullptr);
        g_FakeService.reset();
    }
    // Brings the service up with whatever behaviour the doubles are set to and empties the log, so
    // that a test sees just the calls it makes itself. A failed ASSERT leaves this helper but not
    // the test that called it.
    void initialize()
    {
        ASSERT_EQ(QORPXI_ChassisTrig_InitializeService(), 0);
        g_FakeService.m_Calls.clear();
    }

    // As a member, the folder is there before SetUp runs and goes away after TearDown, so it
    // outlasts the last finalisation.
    nQorTest::tTestRoot m_Root;
};

// One exported call that forwards to the manager, and the operation it must reach.
struct tForward {
    const char* m_Name;
    // For an export without a result the lambda returns kNoResult, which gives all rows one
    // signature.
    std::function<int32_t()> m_Call;
    // The exact line the double logs, with pointers written as "p" or "null" because their
    // addresses vary from run to run.
    const char* m_Reaches;
    bool m_HasResult;
};

// Stands in for the result of a void export. Getting it back shows that the call returned, not
// that it succeeded.
const int32_t kNoResult = 1234567;

// The table drives the refusal, forwarding and exception tests, so an export added here is covered
// by all three. The arguments within a row mostly differ, so swapped ones change the log line. The
// standard SetRoute, for example, reaches the operation with a 0 added at the end, while the
// extension passes its own last argument, 1.
std::vector<tForward> forwardingCalls()
{
    // These buffers are static because the lambdas run after this function has returned. Static
    // storage also lets lambdas without captures use them.
    static int32_t s_Buses[2] = {1, 2};
    static int32_t s_Lines[2] = {3, 4};
    static int32_t s_Out[3];
    static char s_Label[256];
    static uint32_t s_Handle;
    return {
        {"PXISA_ChassisTrig_OpenChassis", [] { return PXISA_ChassisTrig_OpenChassis(3, "client", &s_Handle); },
         "OpenChassis(3,\"client\",p)", true},
        {"PXISA_ChassisTrig_CloseChassis", [] { PXISA_ChassisTrig_CloseChassis(4); return kNoResult; },
         "CloseChassis(4)", false},
        {"PXISA_ChassisTrig_SetReservation", [] { return PXISA_ChassisTrig_SetReservation(5, 1, 2, 1); },
         "SetReservation(5,1,2,1)", true},
        {"PXISA_ChassisTrig_SetReservationMultiple",
         [] { return PXISA_ChassisTrig_SetReservationMultiple(6, 2, s_Buses, s_Lines, &s_Out[0]); },
         "SetReservationMultiple(6,2,p,p,p)", true},
        {"PXISA_ChassisTrig_SetReservationMultiple without index",
         [] { return PXISA_ChassisTrig_SetReservationMultiple(6, 0, nullptr, nullptr, nullptr); },
         "SetReservationMultiple(6,0,null,null,null)", true},
        {"PXISA_ChassisTrig_SetRoute", [] { return PXISA_ChassisTrig_SetRoute(7, 1, 2, 3, 4); },
         "SetRoute(7,1,2,3,4,0)", true},
        {"PXISA_ChassisTrig_ClearRoute", [] { return PXISA_ChassisTrig_ClearRoute(8, 3, 4); },
         "ClearRoute(8,3,4,record,-1,-1)", true},
        {"PXISA_ChassisTrig_GetLineInformation",
         [] { return PXISA_ChassisTrig_GetLineInformation(9, 1, 2, &s_Out[0], &s_Out[1], &s_Out[2], s_Label); },
         "GetLineInformation(9,1,2,p,p,p,p)", true},
        {"PXISA_ChassisTrig_GetLineInformation without outputs",
         [] { return PXISA_ChassisTrig_GetLineInformation(9, 1, 2, nullptr, nullptr, nullptr, nullptr); },
         "GetLineInformation(9,1,2,null,null,null,null)", true},
        {"PXISA_ChassisTrig_ClearAllRoutesAndReservations",
         [] { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(10); }, "ClearAllRoutesAndReservations(10)",
         true},
        {"QORPXI_ChassisTrig_OpenChassis",
         [] { return QORPXI_ChassisTrig_OpenChassis("PXIeChassis(1)", "c\"q", &s_Handle, 1); },
         "OpenChassisById(\"PXIeChassis(1)\",\"c\"q\",p,1)", true},
        {"QORPXI_ChassisTrig_SetRoute", [] { return QORPXI_ChassisTrig_SetRoute(11, 1, 2, 3, 4, 1); },
         "SetRoute(11,1,2,3,4,1)", true},
        {"QORPXI_ChassisTrig_ClearRoute", [] { return QORPXI_ChassisTrig_ClearRoute(12, 1, 2, 3, 4); },
         "ClearRoute(12,3,4,record,1,2)", true},
    };
}

// Runs on the state left by SetUp, where no manager exists. Void exports cannot report the
// refusal, so for them the empty log at the end is the evidence.
TEST_F(tServiceFrameTest, EveryForwardingCallIsRefusedBeforeInitialisation)
{
    for (const tForward& l_Forward : forwardingCalls()) {
        SCOPED_TRACE(l_Forward.m_Name);
        EXPECT_EQ(l_Forward.m_Call(), l_Forward.m_HasResult ? kQorPxiTrm_ErrorNotInitialized : kNoResult);
    }
    // Starting succeeds without a manager, unlike the forwarding calls, and neither it nor
    // stopping may build one.
    EXPECT_EQ(QORPXI_ChassisTrig_StartService(), 0);
    QORPXI_ChassisTrig_StopService();
    EXPECT_TRUE(g_FakeService.m_Calls.empty());
}

TEST_F(tServiceFrameTest, EveryCallReachesItsOperationWithAFreshRecord)
{
    initialize();
    // A non-zero code makes the test tell a result taken from the operation's record from a plain
    // default of 0.
    g_FakeService.m_Operation.m_Code = kPXISA_ErrorLineReservedByOther;
    for (const tForward& l_Forward : forwardingCalls()) {
        SCOPED_TRACE(l_Forward.m_Name);
        // Emptied per row, so the comparison below also fails when an export reaches its operation
        // twice or calls another one besides.
        g_FakeService.m_Calls.clear();
        EXPECT_EQ(l_Forward.m_Call(), l_Forward.m_HasResult ? kPXISA_ErrorLineReservedByOther : kNoResult);
        EXPECT_EQ(g_FakeService.m_Calls, tCalls{l_Forward.m_Reaches});
    }
    // The flag covers the records of the whole run, initialisation included, so one check after
    // the loop is enough.
    EXPECT_TRUE(g_FakeService.m_AllRecordsFresh);
}

// Runs each way of failing through each row of the table, 7 cases by 13 calls. The results show
// the order of precedence: an error already recorded wins over the exception, and the exception
// wins over a recorded warning.
TEST_F(tServiceFrameTest, NoExceptionLeavesAnExport)
{
    struct tCase {
        const char* m_Name;
        nQorTest::tFakeOutcome m_Outcome;
        int32_t m_Recorded;  // recorded by the operation before it ends
        int32_t m_ThrowCode; // code of a thrown qorerr::Exception
        int32_t m_Result;
    };
    // With kPXISA_ErrorSessionLost recorded, the thrown code is dropped. With 3 recorded, a
    // positive code and so a warning, the thrown code replaces it. A thrown code of 0 would read
    // as success, so it becomes kQorPxiTrm_ErrorUnexpected, as do exceptions that carry no code.
    const tCase l_Cases[] = {
        {"qorerr::Exception gives its code", nQorTest::kFakeThrowQorerr, 0, kQorPxiTrm_ErrorJsonItemNotFound, kQorPxiTrm_ErrorJsonItemNotFound},
        {"the first error recorded stays", nQorTest::kFakeThrowQorerr, kPXISA_ErrorSessionLost, kQorPxiTrm_ErrorJsonItemNotFound,
         kPXISA_ErrorSessionLost},
        {"a warning gives way to the exception", nQorTest::kFakeThrowQorerr, 3, kQorPxiTrm_ErrorJsonItemNotFound, kQorPxiTrm_ErrorJsonItemNotFound},
        {"an exception without an error code", nQorTest::kFakeThrowQorerr, 0, 0, kQorPxiTrm_ErrorUnexpected},
        {"std::bad_alloc", nQorTest::kFakeThrowBadAlloc, 0, 0, kQorPxiTrm_ErrorUnexpected},
        {"another std::exception", nQorTest::kFakeThrowOther, 0, 0, kQorPxiTrm_ErrorUnexpected},
        {"anything else", nQorTest::kFakeThrowInteger, 0, 0, kQorPxiTrm_ErrorUnexpected},
    };
    initialize();
    for (const tCase& l_Case : l_Cases) {
        g_FakeService.m_Operation.m_Outcome = l_Case.m_Outcome;
        g_FakeService.m_Operation.m_Code = l_Case.m_Recorded;
        g_FakeService.m_Operation.m_ThrowCode = l_Case.m_ThrowCode;
        for (const tForward& l_Forward : forwardingCalls()) {
            SCOPED_TRACE(std::string(l_Case.m_Name) + ": " + l_Forward.m_Name);
            // Starts at the success value, which no row expects here, so an exception that escapes
            // fails the comparison too.
            int32_t l_Result = 0;
            EXPECT_NO_THROW(l_Result = l_Forward.m_Call());
            EXPECT_EQ(l_Result, l_Forward.m_HasResult ? l_Case.m_Result : kNoResult);
        }
    }
    // The lock was released on the way out: a later call gets through.
    g_FakeService.m_Operation = nQorTest::tFakeBehaviour();
    EXPECT_EQ(PXISA_ChassisTrig_SetReservation(1, 0, 0, 1), 0);
}

// The order matters: the manager comes first, then the database, which is published through
// setInstance before the two steps run.
TEST_F(tServiceFrameTest, InitialisationBuildsManagerAndDatabaseThenRunsBothSteps)
{
    EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), 0);
    // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(g_FakeService.m_Calls, (tCalls{"cTriggerManagerCache", "cPxiDeviceDbManager", "setInstance(database)",
                                             "ConvertIdentificationFile", "ApplyStoredStaticSettings"}));
    EXPECT_TRUE(g_FakeService.m_AllRecordsFresh);
    EXPECT_EQ(g_FakeService.m_LiveManagers, 1);
    EXPECT_EQ(g_FakeService.m_LiveDatabases, 1);
    EXPECT_NE(g_FakeService.m_pInstance, nullptr);

    // A second call builds nothing new but runs both steps again.
    g_FakeService.m_Calls.clear();
    EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), 0);
    EXPECT_EQ(g_FakeService.m_Calls, (tCalls{"ConvertIdentificationFile", "ApplyStoredStaticSettings"}));
    EXPECT_EQ(g_FakeService.m_LiveManagers, 1);
    EXPECT_EQ(g_FakeService.m_LiveDatabases, 1);
}

TEST_F(tServiceFrameTest, AFailedManagerConstructionLeavesTheServiceUninitialised)
{
    struct tCase {
        const char* m_Name;
        nQorTest::tFakeBehaviour m_Construct;
        tCalls m_Calls;
        int32_t m_Result;
    };
    // A manager that records an error is complete, so its destructor is logged when the service
    // drops it. One that throws was never complete, and C++ runs no destructor for it. The caller
    // sees kQorPxiTrm_ErrorNotInitialized instead of the recorded or thrown code, except for the
    // std::runtime_error, which gives kQorPxiTrm_ErrorUnexpected.
    const tCase l_Cases[] = {
        {"error recorded", {nQorTest::kFakeRecord, kQorPxiTrm_ErrorInternal, 0}, {"cTriggerManagerCache", "~cTriggerManagerCache"},
         kQorPxiTrm_ErrorNotInitialized},
        {"qorerr::Exception", {nQorTest::kFakeThrowQorerr, 0, kQorPxiTrm_ErrorInvalidParameter}, {"cTriggerManagerCache"}, kQorPxiTrm_ErrorNotInitialized},
        {"std::bad_alloc", {nQorTest::kFakeThrowBadAlloc, 0, 0}, {"cTriggerManagerCache"}, kQorPxiTrm_ErrorNotInitialized},
        {"another exception", {nQorTest::kFakeThrowOther, 0, 0}, {"cTriggerManagerCache"}, kQorPxiTrm_ErrorUnexpected},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        // Each case needs an empty log and default behaviour. No finalisation is needed between
        // cases, because a failed one leaves nothing alive.
        g_FakeService.reset();
        g_FakeService.m_Construct = l_Case.m_Construct;
        EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), l_Case.m_Result);
        EXPECT_EQ(g_FakeService.m_Calls, l_Case.m_Calls);
        EXPECT_EQ(g_FakeService.m_LiveManagers, 0);
        EXPECT_EQ(g_FakeService.m_LiveDatabases, 0);
        EXPECT_EQ(PXISA_ChassisTrig_SetReservation(1, 0, 0, 1), kQorPxiTrm_ErrorNotInitialized);
        EXPECT_EQ(QORPXI_ChassisTrig_StartService(), 0);
    }
    // A later initialisation that succeeds serves calls.
    g_FakeService.reset();
    EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), 0);
    EXPECT_EQ(PXISA_ChassisTrig_SetReservation(1, 0, 0, 1), 0);
}

// A warning counts as a successful construction: the manager stays, all later steps run, and the
// warning is still the result because those steps record nothing over it.
TEST_F(tServiceFrameTest, AManagerWarningIsKept)
{
    g_FakeService.m_Construct.m_Code = kQorFs_WarningNoMatch;
    EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), kQorFs_WarningNoMatch);
    EXPECT_EQ(g_FakeService.m_Calls, (tCalls{"cTriggerManagerCache", "cPxiDeviceDbManager", "setInstance(database)",
                                             "ConvertIdentificationFile", "ApplyStoredStaticSettings"}));
    EXPECT_EQ(g_FakeService.m_LiveManagers, 1);
}

// An error recorded by a finished database is returned, yet the object stays published. It costs
// the conversion alone, as the stored settings are still applied.
TEST_F(tServiceFrameTest, ADatabaseErrorKeepsTheDatabaseAndSkipsTheConversion)
{
    g_FakeService.m_Database.m_Code = kQorDb_ErrorDescriptionNotFound;
    EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), kQorDb_ErrorDescriptionNotFound);
    EXPECT_EQ(g_FakeService.m_Calls, (tCalls{"cTriggerManagerCache", "cPxiDeviceDbManager", "setInstance(database)",
                                             "ApplyStoredStaticSettings"}));
    EXPECT_EQ(g_FakeService.m_LiveDatabases, 1);
    EXPECT_EQ(g_FakeService.m_LiveManagers, 1);

    // With the database kept, the next initialisation constructs nothing and makes up for the
    // skipped conversion.
    g_FakeService.m_Database = nQorTest::tFakeBehaviour();
    g_FakeService.m_Calls.clear();
    EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), 0);
    EXPECT_EQ(g_FakeService.m_Calls, (tCalls{"ConvertIdentificationFile", "ApplyStoredStaticSettings"}));
    EXPECT_EQ(g_FakeService.m_LiveDatabases, 1);
}

// Here the constructor does not finish, so there is no object to publish and the log has neither
// setInstance nor a destructor line. The manager survives and the stored settings are still
// applied.
TEST_F(tServiceFrameTest, ADatabaseThatThrowsIsNotKept)
{
    g_FakeService.m_Database = {nQorTest::kFakeThrowQorerr, 0, kQorPxiTrm_ErrorInvalidParameter};
    EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_EQ(g_FakeService.m_Calls,
              (tCalls{"cTriggerManagerCache", "cPxiDeviceDbManager", "ApplyStoredStaticSettings"}));
    EXPECT_EQ(g_FakeService.m_LiveDatabases, 0);
    EXPECT_EQ(g_FakeService.m_pInstance, nullptr);

    g_FakeService.m_Database = nQorTest::tFakeBehaviour();
    g_FakeService.m_Calls.clear();
    EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), 0);
    // The manager's constructor is missing from this log: the retry builds the database alone and
    // keeps the manager from the failed attempt.
    EXPECT_EQ(g_FakeService.m_Calls, (tCalls{"cPxiDeviceDbManager", "setInstance(database)",
                                             "ConvertIdentificationFile", "ApplyStoredStaticSettings"}));
}

// Both steps fail in the same way in each round. The result stays 0, and the last log line shows
// that a failed conversion does not keep the second step from running.
TEST_F(tServiceFrameTest, FailuresOfTheInitialisationStepsDoNotReachTheCaller)
{
    const nQorTest::tFakeBehaviour l_Behaviours[] = {
        {nQorTest::kFakeRecord, kQorPxiTrm_ErrorOSFault, 0},
        {nQorTest::kFakeThrowQorerr, 0, kQorPxiTrm_ErrorInvalidParameter},
        {nQorTest::kFakeThrowBadAlloc, 0, 0},
        {nQorTest::kFakeThrowOther, 0, 0},
        {nQorTest::kFakeThrowInteger, 0, 0},
    };
    // The service stays up between rounds, so the first builds the objects and the later ones
    // repeat just the two steps.
    for (const nQorTest::tFakeBehaviour& l_Behaviour : l_Behaviours) {
        SCOPED_TRACE(static_cast<int>(l_Behaviour.m_Outcome));
        g_FakeService.m_Convert = l_Behaviour;
        g_FakeService.m_Apply = l_Behaviour;
        g_FakeService.m_Calls.clear();
        EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), 0);
        EXPECT_EQ(g_FakeService.m_Calls.back(), "ApplyStoredStaticSettings");
    }
}

// The published pointer is withdrawn before the database goes, so it does not point at a destroyed
// object, and the manager outlives the database.
TEST_F(tServiceFrameTest, FinalisationDestroysTheDatabaseThenTheManager)
{
    initialize();
    QORPXI_ChassisTrig_FinalizeService();
    EXPECT_EQ(g_FakeService.m_Calls,
              (tCalls{"setInstance(null)", "~cPxiDeviceDbManager", "~cTriggerManagerCache"}));
    EXPECT_EQ(g_FakeService.m_pInstance, nullptr);
    EXPECT_EQ(PXISA_ChassisTrig_SetReservation(1, 0, 0, 1), kQorPxiTrm_ErrorNotInitialized);

    // A second finalisation does nothing.
    g_FakeService.m_Calls.clear();
    QORPXI_ChassisTrig_FinalizeService();
    EXPECT_TRUE(g_FakeService.m_Calls.empty());

    // Initialising again builds a fresh manager and database.
    EXPECT_EQ(QORPXI_ChassisTrig_InitializeService(), 0);
    EXPECT_EQ(g_FakeService.m_Calls, (tCalls{"cTriggerManagerCache", "cPxiDeviceDbManager", "setInstance(database)",
                                             "ConvertIdentificationFile", "ApplyStoredStaticSettings"}));
}

TEST_F(tServiceFrameTest, StartAndStopChangeNothing)
{
    EXPECT_EQ(QORPXI_ChassisTrig_StartService(), 0);
    QORPXI_ChassisTrig_StopService();
    // Still refused after a start and a stop, so starting is no substitute for initialising.
    EXPECT_EQ(PXISA_ChassisTrig_ClearAllRoutesAndReservations(1), kQorPxiTrm_ErrorNotInitialized);
    initialize();
    EXPECT_EQ(QORPXI_ChassisTrig_StartService(), 0);
    QORPXI_ChassisTrig_StopService();
    EXPECT_TRUE(g_FakeService.m_Calls.empty());
    // Served after the stop, so stopping does not tear the manager down.
    EXPECT_EQ(PXISA_ChassisTrig_ClearAllRoutesAndReservations(1), 0);
    EXPECT_EQ(g_FakeService.m_LiveManagers, 1);
}

struct tLabelCase {
    const char* m_Name;
    std::string m_Label;
    // Passes a null pointer as the label; m_Label is then unused.
    bool m_Null;
    bool m_Accepted;
};

// Pairs that sit on either side of a rule: 255 characters pass and 256 do not, one blank is
// refused while two blanks or an empty label pass, and a double quote is refused wherever it
// stands while a single quote is not.
std::vector<tLabelCase> labelCases()
{
    return {
        {"255 characters", std::string(255, 'a'), false, true},
        {"256 characters", std::string(256, 'a'), false, false},
        {"1000 characters", std::string(1000, 'a'), false, false},
        {"one blank", " ", false, false},
        {"two blanks", "  ", false, true},
        {"blank and letter", " a", false, true},
        {"empty", "", false, true},
        {"double quote", "a\"b", false, false},
        {"only a double quote", "\"", false, false},
        {"single quote", "a'b", false, true},
        {"null", "", true, false},
    };
}

// The second pass repeats the cases on a running service. A refused label gives
// kPXISA_ErrorInvalidParameter in both passes, which shows that screening comes before the check
// for a manager.
TEST_F(tServiceFrameTest, StandardOpenScreensTheLabelBeforeAnythingElse)
{
    for (int l_Initialised = 0; l_Initialised < 2; ++l_Initialised) {
        if (l_Initialised != 0) {
            initialize();
        }
        for (const tLabelCase& l_Case : labelCases()) {
            SCOPED_TRACE(std::string(l_Case.m_Name) + (l_Initialised != 0 ? " initialised" : " uninitialised"));
            g_FakeService.m_Calls.clear();
            uint32_t l_Handle = 0;
            // The pointer stays valid for the call because the loop keeps the vector, and with it
            // the string, alive.
            const char* l_pLabel = l_Case.m_Null ? nullptr : l_Case.m_Label.c_str();
            const int32_t l_Result = PXISA_ChassisTrig_OpenChassis(2, l_pLabel, &l_Handle);
            if (!l_Case.m_Accepted) {
                EXPECT_EQ(l_Result, kPXISA_ErrorInvalidParameter);
                EXPECT_TRUE(g_FakeService.m_Calls.empty());
            } else if (l_Initialised == 0) {
                EXPECT_EQ(l_Result, kQorPxiTrm_ErrorNotInitialized);
            } else {
                EXPECT_EQ(l_Result, 0);
                EXPECT_EQ(g_FakeService.m_Calls, tCalls{"OpenChassis(2,\"" + l_Case.m_Label + "\",p)"});
            }
            // Asks the screening function directly, so the exported call and the function cannot
            // drift apart.
            EXPECT_EQ(nQORPXITRM_4_0_1::tServiceFrame::isAcceptedClientLabel(l_pLabel), l_Case.m_Accepted);
        }
    }
}

// Labels the standard call refuses, null and double quotes among them, are passed on here and
// succeed.
TEST_F(tServiceFrameTest, ExtensionOpenDoesNotScreenTheLabel)
{
    initialize();
    for (const tLabelCase& l_Case : labelCases()) {
        SCOPED_TRACE(l_Case.m_Name);
        g_FakeService.m_Calls.clear();
        uint32_t l_Handle = 0;
        const char* l_pLabel = l_Case.m_Null ? nullptr : l_Case.m_Label.c_str();
        EXPECT_EQ(QORPXI_ChassisTrig_OpenChassis("PXIChassis(2)", l_pLabel, &l_Handle, 0), 0);
        EXPECT_EQ(g_FakeService.m_Calls.size(), 1u);
    }
}

// Holds one call inside the manager and checks that another export cannot finish meanwhile.
TEST_F(tServiceFrameTest, CallsAreSerialisedByTheServiceLock)
{
    initialize();
    std::promise<void> l_Entered;
    std::promise<void> l_Release;
    std::shared_future<void> l_ReleaseSignal = l_Release.get_future().share();
    std::atomic<bool> l_Inside(false);
    // A promise can be set once, so a second operation running this hook would throw. The second
    // thread therefore uses StartService, which reaches no operation but takes the same lock.
    g_FakeService.m_DuringOperation = [&] {
        l_Inside = true;
        l_Entered.set_value();
        l_ReleaseSignal.wait();
        l_Inside = false;
    };
    std::thread l_First([] { PXISA_ChassisTrig_SetReservation(1, 0, 0, 1); });
    // Without this wait the second thread could take the lock first and finish early.
    l_Entered.get_future().wait();

    std::atomic<bool> l_SecondDone(false);
    // Starts as true, so a false at the end must have been written by the second thread.
    bool l_SecondSawInside = true;
    std::thread l_Second([&] {
        QORPXI_ChassisTrig_StartService();
        l_SecondSawInside = l_Inside;
        l_SecondDone = true;
    });
    // The second call must wait while the first is inside the manager.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // EXPECT rather than ASSERT: returning here would destroy joinable threads, which ends the
    // process.
    EXPECT_FALSE(l_SecondDone);
    l_Release.set_value();
    l_First.join();
    l_Second.join();
    EXPECT_TRUE(l_SecondDone);
    // The hook clears l_Inside before the operation returns, so false means the second call got
    // through after the first had left. Reading the plain bool is sound once the thread is joined.
    EXPECT_FALSE(l_SecondSawInside);
    // The hook refers to locals of this test and must be gone before they are.
    g_FakeService.m_DuringOperation = nullptr;
}

} // namespace
