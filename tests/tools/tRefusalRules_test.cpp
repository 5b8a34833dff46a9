// Every rule of the refusal explanations, tied to the library: each case
// makes a request on a simulated system through the loaded library, as the
// tool does, and checks that the library answered the code of the rule the
// table names for the case, and that the tool named that rule. When the
// library checks its rules in another order, or answers another code, or
// the tool gathers the facts wrongly, a case fails.
#include "tools/pxitrig/cTriggerService.h"

#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qorpxitrm.h"
#include "support/tSimulatedSystem.h"
#include "tools/pxitrig/cSimulatedDisk.h"
#include "tools/pxitrig/cTriggerLibrary.h"
#include "tools/pxitrig/tCommand.h"
#include "tools/pxitrig/tEnvironment.h"
#include "tools/pxitrig/tExplanationTable.h"

namespace {

using namespace nPxiTrig_1_0;

const char kNoChassis[] = "{\"chassis\": []}";

struct tCase {
    const char* m_pSystem;             // an example system, or kNoChassis
    std::vector<const char*> m_Setup;  // commands that must succeed first
    const char* m_pRequest;            // the refused command
    const char* m_pRule;               // the rule the tool names, or "" for none
    int32_t m_Code;                    // for a case without a rule: the code the library answers
};

// The rules of one request in the order the library checks them; cases
// that break two rules at once show which one the library checks first.
const tCase g_Cases[] = {
    // The standard open's label screening, then the manager's checks.
    {"qor-3segment.json", {}, "reserve 1 1.0 --label \" \"", "label-one-blank", 0},
    {"qor-3segment.json", {}, "reserve 1 1.0 --label "
                              "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                              "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                              "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"",
     "label-too-long", 0},
    {"qor-3segment.json", {}, "reserve 1 1.0 --label 'say \"hi\"'", "label-quote", 0},
    {"qor-3segment.json", {}, "reserve 1 1.0 --label \"\"", "label-empty", 0},
    {"qor-3segment.json", {}, "reserve 1 1.0 --label \"\" --persistent", "label-empty", 0},
    {"qor-3segment.json", {}, "show 9", "chassis-missing", 0},
    {"qor-3segment.json", {}, "show \"PXIeChassis(XX-1, Nobody, None)\"", "chassis-missing", 0},
    {"qor-3segment.json", {}, "reserve 9 1.0 --label 'say \"hi\"'", "label-quote", 0},
    {kNoChassis, {}, "show 1", "no-chassis", 0},
    {kNoChassis, {}, "reserve 1 1.0 --persistent", "no-chassis", 0},
    {"vendor-chassis.json", {}, "reserve 1 2.3 --label dave", "vendor-standard-open", 0},
    {"vendor-chassis.json", {}, "reserve \"PXIeChassis(AC4-0077, Acme Instruments, PXIe-4000)\" 2.3", "vendor-standard-open", 0},
    {"vendor-chassis.json", {}, "reserve 1 2.3 --label \" \"", "label-one-blank", 0},
    {"vendor-chassis.json", {"reserve 1 2.3 --label dave --persistent", "reboot"}, "show 1", "vendor-busy", 0},
    // Lines.
    {"qor-3segment.json", {}, "reserve 1 4.0", "no-such-bus", 0},
    {"qor-3segment.json", {}, "reserve 1 0.0", "no-such-bus", 0},
    {"qor-3segment.json", {}, "reserve 1 3.8", "no-such-line", 0},
    {"qor-3segment.json", {}, "reserve 1 2.0 3.8 4.0", "no-such-line", 0},
    {"qor-3segment.json", {}, "reserve 1 3.4 3.4", "line-twice-in-a-row", 0},
    {"qor-3segment.json", {}, "reserve 1 3.4 3.4 9.0", "no-such-bus", 0},
    {"qor-3segment.json", {}, "release 1 4.0", "no-such-bus", 0},
    {"qor-3segment.json", {}, "release 1 2.9", "no-such-line", 0},
    {"qor-3segment.json", {"reserve 1 2.0", "route 1 1.0 2.0"}, "release 1 2.0", "release-driven", 0},
    {"qor-3segment.json", {"reserve 1 2.0 --label alice"}, "release 1 2.0 --label bob", "", kPXISA_ErrorLineReservedByOther},
    {"qor-3segment.json", {}, "release 1 2.0", "", kPXISA_ErrorLineNotReserved},
    // Routes: the manager's rule for persistent handles first, then the
    // chassis' checks.
    {"qor-3segment.json", {"reserve 1 2.0 --persistent"}, "route 1 1.0 2.0 --mode 1 --persistent", "persistent-mode-one", 0},
    {"qor-1segment.json", {"reserve 1 1.0 --persistent"}, "route 1 1.1 1.0 --mode 1 --persistent", "persistent-mode-one", 0},
    {"qor-1segment.json", {"reserve 1 1.0"}, "route 1 1.1 1.0", "single-segment-route", 0},
    {"qor-1segment.json", {}, "route 1 1.1 4.0", "single-segment-route", 0},
    {"qor-3segment.json", {}, "route 1 4.0 2.0", "no-such-bus", 0},
    {"qor-3segment.json", {}, "route 1 1.9 4.0", "no-such-line", 0},
    {"qor-3segment.json", {}, "route 1 2.1 2.0", "route-same-bus", 0},
    {"qor-3segment.json", {}, "route 1 2.1 2.9", "no-such-line", 0},
    {"qor-3segment.json", {"reserve 1 2.0 --label alice"}, "route 1 1.0 2.0 --label bob", "route-not-reserved", 0},
    {"qor-3segment.json", {}, "route 1 1.0 2.0", "route-not-reserved", 0},
    {"qor-3segment.json", {"reserve 1 2.0", "route 1 1.0 2.0"}, "route 1 1.1 2.0", "route-driven", 0},
    {"qor-3segment.json", {"reserve 1 2.0", "route 1 1.0 2.0"}, "route 1 1.2 2.0 --mode 1", "route-driven-mode-one", 0},
    {"qor-3segment.json", {"reserve 1 2.0", "route 1 1.0 2.0 --mode 1", "route 1 3.0 2.0 --mode 1"},
     "route 1 1.5 2.0 --mode 1", "route-driven-mode-one", 0},
    {"qor-3segment.json", {"reserve 1 2.0 1.0", "route 1 1.0 2.0"}, "route 1 2.0 1.0", "route-reverse", 0},
    {"qor-3segment.json", {"reserve 1 2.0 2.1 1.0", "route 1 1.0 2.0", "route 1 1.1 2.1"}, "route 1 2.1 1.1",
     "route-not-reserved", 0},
    {"qor-3segment.json", {"reserve 1 2.0"}, "route 1 1.0 2.0 --persistent", "persistent-route-unstored", 0},
    // Removing routes.
    {"qor-3segment.json", {"reserve 1 2.0 --persistent"}, "unroute 1 1.0 2.0 --persistent", "persistent-unroute-by-source", 0},
    {"qor-1segment.json", {"reserve 1 1.0 --persistent"}, "unroute 1 1.1 1.0 --persistent", "persistent-unroute-by-source", 0},
    {"qor-1segment.json", {}, "unroute 1 1.0", "single-segment-unroute", 0},
    {"qor-3segment.json", {}, "unroute 1 4.0", "no-such-bus", 0},
    {"qor-3segment.json", {}, "unroute 1 1.9 2.0", "no-such-line", 0},
    {"qor-3segment.json", {}, "unroute 1 1.0", "unroute-line-free", 0},
    {"qor-3segment.json", {"reserve 1 2.0 --label alice"}, "unroute 1 2.0 --label bob", "", kPXISA_ErrorLineReservedByOther},
    {"qor-3segment.json", {"reserve 1 2.0", "route 1 1.0 2.0"}, "unroute 1 1.7 2.0", "unroute-source-not-driving", 0},
    {"qor-3segment.json", {"reserve 1 2.0"}, "unroute 1 1.0 2.0", "unroute-source-not-driving", 0},
    {"qor-3segment.json", {"reserve 1 2.0"}, "unroute 1 2.0", "unroute-not-driven", 0},
};

// Rules no case here can reach in one process, and where they are checked.
const std::set<std::string> g_Elsewhere = {
    "disk-held", // another process holds the disk's lock file: tests/tools/second_invocation.sh
};

std::string readExample(const std::string& a_Name)
{
    if (a_Name == kNoChassis) {
        return a_Name;
    }
    std::ifstream l_File(nQorTest::tSimulatedSystem::examplePath(a_Name));
    std::ostringstream l_Text;
    l_Text << l_File.rdbuf();
    return l_Text.str();
}

tCommand command(const std::string& a_Line)
{
    std::vector<std::string> l_Words;
    std::string l_Error;
    tCommand l_Command;
    EXPECT_TRUE(splitLine(a_Line, l_Words, l_Error) && parseCommand(l_Words, l_Command, l_Error)) << l_Error;
    return l_Command;
}

// The refusal the tool printed as JSON on its error stream: the library's
// code and the rule named (empty when none).
void readRefusal(const std::string& a_Errors, int32_t& a_rCode, std::string& a_rRule)
{
    std::istringstream l_Lines(a_Errors);
    std::string l_Line;
    while (std::getline(l_Lines, l_Line)) {
        cJSON* const l_pLine = cJSON_Parse(l_Line.c_str());
        const cJSON* const l_pError = cJSON_GetObjectItemCaseSensitive(l_pLine, "error");
        const cJSON* const l_pCode = cJSON_GetObjectItemCaseSensitive(l_pError, "code");
        const cJSON* const l_pRule = cJSON_GetObjectItemCaseSensitive(l_pError, "rule");
        if (cJSON_IsNumber(l_pCode)) {
            a_rCode = static_cast<int32_t>(l_pCode->valuedouble);
            a_rRule = cJSON_IsString(l_pRule) ? l_pRule->valuestring : "";
        }
        cJSON_Delete(l_pLine);
    }
}

class tRefusalRules : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string l_Error;
        const tHostPathScope l_HostPaths;
        ASSERT_TRUE(s_Library.load(nQorTest::tSimulatedSystem::binFolder() + "/" + cTriggerLibrary::kFileName,
                                   l_Error))
            << l_Error;
    }
    static void TearDownTestSuite() { s_Library.unload(); }

    static cTriggerLibrary s_Library;
};

cTriggerLibrary tRefusalRules::s_Library;

TEST_F(tRefusalRules, TheLibraryAnswersTheCodeOfTheRuleTheToolNames)
{
    const cExplanationTable& l_Table = cExplanationTable::builtIn();
    for (const tCase& l_Case : g_Cases) {
        SCOPED_TRACE(std::string(l_Case.m_pSystem) + ": " + l_Case.m_pRequest);
        cSimulatedDisk l_Disk;
        std::string l_Error;
        bool l_Rebuilt = false;
        ASSERT_TRUE(l_Disk.loadLibrary(nQorTest::tSimulatedSystem::binFolder(), l_Error) &&
                    l_Disk.build("", readExample(l_Case.m_pSystem), nQorTest::tSimulatedSystem::binFolder(),
                                 l_Rebuilt, l_Error) &&
                    l_Disk.attach(l_Error))
            << l_Error;
        std::ostringstream l_Out;
        std::ostringstream l_Err;
        cTriggerService l_Service(s_Library, &l_Disk, l_Out, l_Err);
        l_Service.setWaitWhenBusy(false);
        l_Service.setJson(true);
        int32_t l_Code = 0;
        ASSERT_TRUE(l_Service.start(l_Code)) << l_Err.str();
        for (const char* l_pSetup : l_Case.m_Setup) {
            ASSERT_EQ(kExitSuccess, l_Service.execute(command(l_pSetup)).m_Exit) << l_pSetup << "\n" << l_Err.str();
        }
        l_Err.str("");
        const tOutcome l_Outcome = l_Service.execute(command(l_Case.m_pRequest));
        l_Service.stop();
        int32_t l_Answered = 0;
        std::string l_Named;
        readRefusal(l_Err.str(), l_Answered, l_Named);
        EXPECT_EQ(l_Answered, l_Outcome.m_Code) << l_Err.str();
        const tRule* const l_pRule = l_Table.find(l_Case.m_pRule);
        if (l_pRule == nullptr) {
            // No rule explains this refusal: the code's meaning stands alone.
            EXPECT_EQ(std::string(), std::string(l_Case.m_pRule));
            EXPECT_EQ(l_Case.m_Code, l_Answered) << l_Err.str();
            EXPECT_EQ("", l_Named) << l_Err.str();
            continue;
        }
        EXPECT_EQ(l_pRule->m_Code, l_Answered) << "the library answered another code than rule " << l_pRule->m_Id
                                               << " gives\n"
                                               << l_Err.str();
        EXPECT_EQ(l_pRule->m_Id, l_Named) << l_Err.str();
    }
}

TEST_F(tRefusalRules, EveryRuleHasACase)
{
    std::set<std::string> l_Covered = g_Elsewhere;
    for (const tCase& l_Case : g_Cases) {
        l_Covered.insert(l_Case.m_pRule);
    }
    for (const tRule& l_Rule : cExplanationTable::builtIn().rules()) {
        EXPECT_EQ(1u, l_Covered.count(l_Rule.m_Id)) << "no case for the rule " << l_Rule.m_Id;
    }
}

} // namespace
