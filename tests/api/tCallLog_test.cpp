// The diagnostic log of failed calls: its line, read back after failing
// exported calls on the simulated system; silent when unset or on success;
// started afresh past its size; a FIFO or folder at its name never makes a
// call wait or fail.
#include "source/tCallLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <cjson/cJSON.h>

#include "qorpxitrm.h"
#include "support/tHostileFiles.h"
#include "support/tSimulatedSystem.h"
#include "support/tTestRoot.h"

using nQORPXITRM_4_0_1::tCallArguments;
using nQORPXITRM_4_0_1::tCallLog;

namespace {

// setEnvironment changes the whole process, so a test that sets this variable must clear it again,
// or later tests would go on logging to a file in a root that is gone.
const char kLogVariable[] = "QORPXITRM_LOG";
const char* const kStorage = "qor-rt/system/pxi/pxitriggers.json";

std::vector<std::string> linesOf(const std::string& a_Text)
{
    // getline drops the newline and adds no empty entry for a final one, so "a\nb\n" gives two
    // entries and the count equals the number of logged calls.
    std::vector<std::string> l_Lines;
    std::istringstream l_Stream(a_Text);
    std::string l_Line;
    while (std::getline(l_Stream, l_Line)) {
        l_Lines.push_back(l_Line);
    }
    return l_Lines;
}

// A member of a parsed line, by a path of names ("status.code").
const cJSON* member(const cJSON* a_pObject, const std::string& a_Path)
{
    // Walks one level per name: "status.code" looks up "status" and then "code" inside it. A
    // missing name or a null object ends the walk with null. The result points into the parsed
    // tree and is valid only until its cJSON_Delete.
    const cJSON* l_pItem = a_pObject;
    std::istringstream l_Names(a_Path);
    std::string l_Name;
    while (l_pItem != nullptr && std::getline(l_Names, l_Name, '.')) {
        l_pItem = cJSON_GetObjectItemCaseSensitive(l_pItem, l_Name.c_str());
    }
    return l_pItem;
}

// Returns a copy, which outlives the tree. When the member is missing or not a string, the
// substitute text puts the path into the failure message.
std::string textOf(const cJSON* a_pObject, const std::string& a_Path)
{
    const cJSON* const l_pItem = member(a_pObject, a_Path);
    return cJSON_IsString(l_pItem) ? l_pItem->valuestring : "<no text " + a_Path + ">";
}

// The fallback of 1e300 lies outside the int32 range, so a missing member cannot pass for an
// expected code. A fallback of 0 would match the record code 0 that two of the lines expect.
double numberOf(const cJSON* a_pObject, const std::string& a_Path)
{
    const cJSON* const l_pItem = member(a_pObject, a_Path);
    return cJSON_IsNumber(l_pItem) ? l_pItem->valuedouble : 1e300;
}

class CallLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_System.root().makeFolder("qor-rt/system/pxi");
        // The log lies inside the simulated root, so the tests can read it or look for it by its
        // relative name.
        m_Log = m_System.root().pathOf("diagnostic.log");
        nQorTest::setEnvironment(kLogVariable, m_Log.c_str());
    }
    void TearDown() override
    {
        // Runs even after a failed ASSERT and before m_System is destroyed, so the service never
        // outlives the system it was started on.
        QORPXI_ChassisTrig_FinalizeService();
        nQorTest::setEnvironment(kLogVariable, nullptr);
    }

    nQorTest::tSimulatedSystem m_System{"qor-3segment.json"};
    std::string m_Log;
};

} // namespace

TEST(CallLogLine, HoldsTimeCallArgumentsCodeAndTheRecord)
{
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    tCallArguments l_Arguments;
    l_Arguments.number("chassisHandle", 4294967295u).number("bus", -1).text("clientLabel", "a\"b\\c\t\x01").text("id", nullptr);
    // A pointer is logged only as "given" or null, never as an address, so the expected line can
    // be a fixed text.
    l_Arguments.pointer("out", &l_Status).pointer("none", nullptr);
    // The returned code (-52003) differs from the record's (-52005), so swapping the two would
    // show. The time is in milliseconds since 1970 and falls 1.001 seconds before the end of a
    // leap day.
    const std::string l_Line = tCallLog::line("QORPXI_ChassisTrig_OpenChassis", l_Arguments, kQorPxiTrm_ErrorNotInitialized, l_Status,
                                              951868798999);
    // File and line come from l_Status because QOR_SET_STATUS fills them from the place of its
    // use, which moves with every edit above it.
    const std::string l_Expected =
        "{\"time\":\"2000-02-29T23:59:58.999Z\",\"call\":\"QORPXI_ChassisTrig_OpenChassis\",\"arguments\":"
        "{\"chassisHandle\":4294967295,\"bus\":-1,\"clientLabel\":\"a\\\"b\\\\c\\t\\u0001\",\"id\":null,"
        "\"out\":\"given\",\"none\":null},\"code\":-52003,\"status\":{\"code\":-52005,\"component\":\"qorpxitrm\","
        "\"file\":\"" + std::string(l_Status.file) + "\",\"line\":" + std::to_string(l_Status.line) + "}}\n";
    EXPECT_EQ(l_Expected, l_Line);
    EXPECT_NE(std::string::npos, std::string(l_Status.file).find("tCallLog_test"));

    // A text is cut, so that one line stays short.
    tCallArguments l_Long;
    // The three dots come on top of kMaxText characters, and json() returns the members without
    // the enclosing braces.
    l_Long.text("clientLabel", std::string(5000, 'x').c_str());
    EXPECT_EQ("\"clientLabel\":\"" + std::string(tCallArguments::kMaxText, 'x') + "...\"", l_Long.json());
}

// The start's code (-52003) hides which fault stopped it; the log keeps
// the record, whose code tells the invalid storage file (-52005).
TEST_F(CallLog, FailedCallsAreReadBackWithTheirDetail)
{
    m_System.root().writeFile(kStorage, "{ not json");
    EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Handle = 0;
    // The service did not start, yet the blank label is what gets reported: the argument is
    // checked before the service's state. The next call has no such fault and answers not
    // initialized.
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_OpenChassis(1, " ", &l_Handle));
    EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, PXISA_ChassisTrig_SetRoute(7, 1, 2, 3, 4));

    const std::vector<std::string> l_Lines = linesOf(m_System.root().readFile("diagnostic.log"));
    // Must be an ASSERT, because the code below indexes l_Expected and l_Lines by position.
    ASSERT_EQ(3u, l_Lines.size());
    struct tExpected {
        const char* m_Call;
        int32_t m_Code;
        int32_t m_RecordCode;
    };
    const tExpected l_Expected[] = {
        {"QORPXI_ChassisTrig_InitializeService", kQorPxiTrm_ErrorNotInitialized, kQorPxiTrm_ErrorInvalidParameter},
        {"PXISA_ChassisTrig_OpenChassis", kPXISA_ErrorInvalidParameter, 0},
        {"PXISA_ChassisTrig_SetRoute", kQorPxiTrm_ErrorNotInitialized, 0},
    };
    for (size_t l_Index = 0; l_Index < l_Lines.size(); ++l_Index) {
        SCOPED_TRACE(l_Lines[l_Index]);
        cJSON* const l_pLine = cJSON_Parse(l_Lines[l_Index].c_str());
        ASSERT_NE(nullptr, l_pLine);
        EXPECT_EQ(l_Expected[l_Index].m_Call, textOf(l_pLine, "call"));
        EXPECT_EQ(l_Expected[l_Index].m_Code, numberOf(l_pLine, "code"));
        EXPECT_EQ(l_Expected[l_Index].m_RecordCode, numberOf(l_pLine, "status.code"));
        // A time such as 2000-02-29T23:59:58.999Z has 24 characters; its value depends on the
        // clock, so only the length is compared.
        EXPECT_EQ(24u, textOf(l_pLine, "time").size());
        cJSON_Delete(l_pLine);
    }
    cJSON* const l_pStart = cJSON_Parse(l_Lines[0].c_str());
    EXPECT_EQ("qorpxitrm", textOf(l_pStart, "status.component"));
    EXPECT_NE("", textOf(l_pStart, "status.file"));
    EXPECT_LT(0, numberOf(l_pStart, "status.line"));
    cJSON_Delete(l_pStart);
    cJSON* const l_pOpen = cJSON_Parse(l_Lines[1].c_str());
    EXPECT_EQ(" ", textOf(l_pOpen, "arguments.clientLabel"));
    EXPECT_EQ(1, numberOf(l_pOpen, "arguments.chassisNumber"));
    cJSON_Delete(l_pOpen);
    cJSON* const l_pRoute = cJSON_Parse(l_Lines[2].c_str());
    EXPECT_EQ(7, numberOf(l_pRoute, "arguments.chassisHandle"));
    EXPECT_EQ(4, numberOf(l_pRoute, "arguments.destinationLine"));
    cJSON_Delete(l_pRoute);
}

// Only an error is a failed call: a call that answers success or a warning
// writes no line; an error does.
TEST(CallLogLine, NoLineForACallThatAnswersSuccessOrAWarning)
{
    nQorTest::tTestRoot l_Root;
    const std::string l_Log = l_Root.pathOf("diagnostic.log");
    nQorTest::setEnvironment(kLogVariable, l_Log.c_str());
    struct tCase {
        int32_t m_Code;
        bool m_Logged;
    };
    // 1 and -1 stand on either side of the border: zero and positive codes stay silent, negative
    // ones are logged.
    const tCase l_Cases[] = {{0, false}, {kQorFs_WarningNoMatch, false}, {1, false}, {-1, true}, {kQorPxiTrm_ErrorOSFault, true}};
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Code);
        std::error_code l_Error;
        // Each case needs a missing log, or a line from an earlier case would count for this one.
        // The error_code form does not throw when there is nothing to remove.
        std::filesystem::remove(l_Log, l_Error);
        tStatus l_Status;
        l_Status.code = l_Case.m_Code;
        nQORPXITRM_4_0_1::logFailedCall("PXISA_ChassisTrig_SetReservation", l_Case.m_Code, l_Status,
                                        [](tCallArguments& a_rArguments) { a_rArguments.number("bus", 1); });
        EXPECT_EQ(l_Case.m_Logged, l_Root.exists("diagnostic.log"));
    }
    nQorTest::setEnvironment(kLogVariable, nullptr);
}

TEST_F(CallLog, SuccessAndAnUnsetLogWriteNothing)
{
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 1, 1, 1));
    EXPECT_FALSE(m_System.root().exists("diagnostic.log"));

    nQorTest::setEnvironment(kLogVariable, nullptr);
    // The handle is valid and the same call succeeded with 1 in place of 99, so this is a real
    // failure that would be logged if the variable were set.
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservation(l_Handle, 99, 1, 1));
    nQorTest::setEnvironment(kLogVariable, "");
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservation(l_Handle, 99, 1, 1));
    EXPECT_FALSE(m_System.root().exists("diagnostic.log"));
}

TEST_F(CallLog, StartsAfreshPastItsSize)
{
    // The file is exactly kMaxLogSize bytes, newline included, so any further line goes past the
    // limit. Appending would leave two lines; starting afresh leaves only the new one.
    m_System.root().writeFile("diagnostic.log", std::string(tCallLog::kMaxLogSize - 1, 'x') + "\n");
    uint32_t l_Handle = 0;
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_OpenChassis(1, nullptr, &l_Handle));
    const std::vector<std::string> l_Lines = linesOf(m_System.root().readFile("diagnostic.log"));
    ASSERT_EQ(1u, l_Lines.size());
    EXPECT_NE(std::string::npos, l_Lines[0].find("\"clientLabel\":null"));
}

// Whatever stands at the log's name, the call returns its own code at once.
TEST_F(CallLog, FifoOrFolderAtItsNameNeverHoldsACall)
{
    for (nQorTest::tHostileKind l_Kind : nQorTest::hostileKinds()) {
        // A file past the size limit is started afresh, so the check below that the item still
        // stands would not suit it.
        if (l_Kind == nQorTest::kHostileHugeFile) {
            continue;
        }
        SCOPED_TRACE(nQorTest::hostileName(l_Kind));
        nQorTest::makeHostile(m_System.root(), "diagnostic.log", l_Kind, 0);
        uint32_t l_Handle = 0;
        // No time is measured: a log write that waited on a FIFO would hang the test here. The two
        // calls fail for different reasons, a bad argument and a service that was not started, and
        // each must keep its own code.
        EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_OpenChassis(1, " ", &l_Handle));
        EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, PXISA_ChassisTrig_ClearAllRoutesAndReservations(1));
        EXPECT_TRUE(nQorTest::isStillHostile(m_System.root(), "diagnostic.log", l_Kind));
    }
}
