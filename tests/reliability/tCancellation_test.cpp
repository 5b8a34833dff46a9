// A client thread cancelled (pthread_cancel) while it waits for the service
// lock or while it is inside a persistent request: the call finishes, the
// cancellation acts after it returns, the process keeps running, and the
// library stays consistent (the service lock is free, the lines agree with
// the storage file after a restart). POSIX.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "qorpxitrm.h"
#include "source/tServiceFrame.h"
#include "support/tCancellableThread.h"
#include "support/tSimulatedSystem.h"

namespace {

const char* const kOwnKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";

// Owner and state of every line of the chassis.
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

class Cancellation : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_System.root().makeFolder("qor-rt/system/pxi");
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "worker", &m_Handle, 1));
    }
    void TearDown() override { QORPXI_ChassisTrig_FinalizeService(); }

    // The lines as this service holds them, and as a restarted one reads
    // them from the storage file.
    void expectFileAgreesWithMemory()
    {
        const std::string l_Before = lines(m_Handle);
        QORPXI_ChassisTrig_FinalizeService();
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "worker", &m_Handle, 1));
        EXPECT_EQ(l_Before, lines(m_Handle));
    }

    nQorTest::tSimulatedSystem m_System{"qor-3segment.json"};
    uint32_t m_Handle = 0;
};

TEST_F(Cancellation, WhileWaitingForTheServiceLockActsOnlyAfterTheCall)
{
    std::atomic<int32_t> l_Result{1};
    nQORAPAL000::tLock& l_ServiceLock = nQORPXITRM_4_0_1::tServiceFrame::serviceLock();
    l_ServiceLock.acquire();
    nQorTest::tCancellableThread l_Worker([&] { l_Result = PXISA_ChassisTrig_SetReservation(m_Handle, 1, 3, 1); });
    ASSERT_TRUE(l_Worker.started());
    // Long past the lock's spinning: the waiter sleeps, in a cancellation
    // point, when it is cancelled.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    l_Worker.cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1, l_Result.load()) << "the call went on without the service lock";
    l_ServiceLock.release();
    EXPECT_TRUE(l_Worker.joinCancelled());
    EXPECT_EQ(0, l_Result.load()) << "the call did not finish";
    int32_t l_State = -1;
    EXPECT_EQ(0, PXISA_ChassisTrig_GetLineInformation(m_Handle, 1, 3, &l_State, nullptr, nullptr, nullptr));
    EXPECT_EQ(kQorPxiTrm_LineStateReserved, l_State);
    expectFileAgreesWithMemory();
}

// Cancelled at a different moment of a run of persistent requests each
// round: inside a save, between two, or while waiting.
TEST_F(Cancellation, InsidePersistentRequestsLeavesTheLibraryConsistent)
{
    const int kRounds = 40;
    for (int l_Round = 0; l_Round < kRounds; ++l_Round) {
        SCOPED_TRACE("round " + std::to_string(l_Round));
        std::atomic<int> l_Calls{0};
        nQorTest::tCancellableThread l_Worker([&] {
            for (int l_Call = 0; l_Call < 100000; ++l_Call) {
                const int32_t l_Line = l_Call % 8;
                const int32_t l_Reserve = (l_Call / 8) % 2 == 0 ? 1 : 0;
                (void)PXISA_ChassisTrig_SetReservation(m_Handle, 2, l_Line, l_Reserve);
                ++l_Calls;
                nQorTest::tCancellableThread::cancellationPoint();
            }
        });
        ASSERT_TRUE(l_Worker.started());
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (l_Round % 10) + 50));
        l_Worker.cancel();
        EXPECT_TRUE(l_Worker.joinCancelled());
        // The service lock is free and the library answers.
        int32_t l_State = -1;
        EXPECT_EQ(0, PXISA_ChassisTrig_GetLineInformation(m_Handle, 2, 0, &l_State, nullptr, nullptr, nullptr));
        if (l_Round % 8 == 0) {
            expectFileAgreesWithMemory();
        }
    }
    expectFileAgreesWithMemory();
}

} // namespace
