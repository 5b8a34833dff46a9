// After the service is finalised and initialised again, handles from before
// the restart are stale; a client that still uses one must not disturb the
// clients of the new service.
#include <gtest/gtest.h>

#include <string>

#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"
#include "support/tSimulatedSystem.h"
#include "triggerrouter/QorSimRouter.h"

namespace {

const char* const kOwnKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kRouterPath = "c:\\qor-rt\\system\\PXI\\drivers\\qorsimrouter.dll";

class ServiceRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_System.root().makeFolder("qor-rt/system/pxi");
        tJsonStatus l_Status;
        m_Router = qordynlib::load(kRouterPath, l_Status);
        ASSERT_NE(nullptr, m_Router) << l_Status.detail();
        m_OpenHandles = qordynlib::symbolAs<tQorSimRouter_OpenHandleCount>(m_Router, "QorSimRouter_OpenHandleCount", l_Status);
        ASSERT_NE(nullptr, m_OpenHandles);
    }

    void TearDown() override
    {
        QORPXI_ChassisTrig_FinalizeService();
        if (m_Router != nullptr) {
            qordynlib::unload(m_Router);
        }
    }

    nQorTest::tSimulatedSystem m_System{"qor-3segment.json"};
    qordynlib::tModule m_Router = nullptr;
    tQorSimRouter_OpenHandleCount m_OpenHandles = nullptr;
};

// The service holds handle 1 for the stored label without holding the
// chassis open. A stale handle 1 closed by an old client must not give back
// the open of the new client: the router connection would go away under it.
TEST_F(ServiceRestart, ClosingAStaleHandleKeepsTheRouterOpenForOtherClients)
{
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Old = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "P", &l_Old, 1));
    ASSERT_EQ(1u, l_Old);
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Old, 2, 3, 1));
    QORPXI_ChassisTrig_FinalizeService();
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());

    uint32_t l_New = 0;
    ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "A", &l_New));
    EXPECT_EQ(2u, l_New);
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_New, 2, 4, 1));
    const uint32_t l_Connections = m_OpenHandles();
    PXISA_ChassisTrig_CloseChassis(l_Old);
    EXPECT_EQ(l_Connections, m_OpenHandles());
    EXPECT_EQ(0, PXISA_ChassisTrig_SetRoute(l_New, 1, 4, 2, 4));
    // The new client's own close still gives its open back.
    PXISA_ChassisTrig_CloseChassis(l_New);
    EXPECT_EQ(l_Connections - 1, m_OpenHandles());
}

} // namespace
