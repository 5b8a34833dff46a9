// One trigger manager service per controller disk: while a process runs the
// service, another process that initialises it on the same disk is refused
// with -52003 and touches nothing of the first (its stored settings, its
// lines); within one process initialising again and restarting behave as
// before; once the first finalises, the next one starts. Many one-request
// processes at once: each is served or refused, and the storage file holds
// exactly the settings of those that were served. POSIX (child processes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qorpxitrm.h"
#include "support/tChildProcess.h"
#include "support/tSimulatedSystem.h"

namespace {

const char* const kOwnKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";
const int kServed = 0;
const int kRefused = 3;

std::string childProgram()
{
    return nQorTest::tSimulatedSystem::binFolder() + "/reliability_second_service_child";
}

int runChild(int32_t a_Bus, int32_t a_Line)
{
    nQorTest::tChildProcess l_Child;
    if (!l_Child.start(childProgram(), {std::to_string(a_Bus), std::to_string(a_Line)})) {
        return -1;
    }
    return l_Child.wait();
}

std::string lines(uint32_t a_Handle)
{
    std::string l_Text;
    for (int32_t l_Bus = 1; l_Bus <= 3; ++l_Bus) {
        for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
            int32_t l_State = -1;
            char l_Owner[256] = "";
            PXISA_ChassisTrig_GetLineInformation(a_Handle, l_Bus, l_Line, &l_State, nullptr, nullptr, l_Owner);
            l_Text += std::to_string(l_State) + l_Owner + " ";
        }
    }
    return l_Text;
}

class SecondService : public ::testing::Test {
protected:
    void SetUp() override { m_System.root().makeFolder("qor-rt/system/pxi"); }
    void TearDown() override { QORPXI_ChassisTrig_FinalizeService(); }

    std::string stored() const
    {
        return m_System.root().exists(kStorageFile) ? m_System.root().readFile(kStorageFile) : std::string();
    }

    nQorTest::tSimulatedSystem m_System{"qor-3segment.json"};
};

TEST_F(SecondService, IsRefusedWhileTheFirstRunsAndTouchesNothingOfIt)
{
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "first", &l_Handle, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 1, 0, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 2, 0, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(l_Handle, 1, 0, 2, 0));
    const std::string l_Stored = stored();
    const std::string l_Lines = lines(l_Handle);

    EXPECT_EQ(kRefused, runChild(1, 6));
    EXPECT_EQ(l_Stored, stored());
    EXPECT_EQ(l_Lines, lines(l_Handle));

    // Within the process nothing changes: initialising again keeps the
    // handles, and the service still stores.
    EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    EXPECT_EQ(l_Lines, lines(l_Handle));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 3, 0, 1));
    EXPECT_NE(l_Stored, stored());
    // A restart of the service in the process keeps the disk.
    QORPXI_ChassisTrig_FinalizeService();
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    EXPECT_EQ(kRefused, runChild(1, 6));
    EXPECT_EQ(std::string::npos, stored().find("second"));

    // Once the first service is finalised the next one is served.
    QORPXI_ChassisTrig_FinalizeService();
    EXPECT_EQ(kServed, runChild(1, 6));
    EXPECT_NE(std::string::npos, stored().find("\"second\""));
    // The lock went with the process that held it.
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
}

TEST_F(SecondService, ManyProcessesAtOnceAreEachServedOrRefusedAndNothingIsLost)
{
    const int kProcesses = 16;
    std::vector<std::unique_ptr<nQorTest::tChildProcess> > l_Children;
    for (int l_Index = 0; l_Index < kProcesses; ++l_Index) {
        l_Children.emplace_back(new nQorTest::tChildProcess());
        ASSERT_TRUE(l_Children.back()->start(childProgram(), {std::to_string(2 + l_Index / 8), std::to_string(l_Index % 8)}));
    }
    std::vector<int> l_Served;
    for (int l_Index = 0; l_Index < kProcesses; ++l_Index) {
        const int l_Exit = l_Children[static_cast<size_t>(l_Index)]->wait();
        EXPECT_TRUE(l_Exit == kServed || l_Exit == kRefused) << "process " << l_Index << " ended with " << l_Exit;
        if (l_Exit == kServed) {
            l_Served.push_back(l_Index);
        }
    }
    EXPECT_FALSE(l_Served.empty());
    RecordProperty("served", static_cast<int>(l_Served.size()));
    // The file holds exactly the reservations of the processes served.
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "reader", &l_Handle));
    for (int l_Index = 0; l_Index < kProcesses; ++l_Index) {
        int32_t l_State = -1;
        char l_Owner[256] = "";
        ASSERT_EQ(0, PXISA_ChassisTrig_GetLineInformation(l_Handle, 2 + l_Index / 8, l_Index % 8, &l_State, nullptr,
                                                          nullptr, l_Owner));
        const bool l_WasServed = std::find(l_Served.begin(), l_Served.end(), l_Index) != l_Served.end();
        EXPECT_EQ(l_WasServed ? std::string("second") : std::string(), std::string(l_Owner)) << "process " << l_Index;
    }
    const std::string l_Text = stored();
    EXPECT_EQ(l_Text.rfind('}') + 1, l_Text.size()) << "bytes after the JSON:\n" << l_Text;
}

} // namespace
