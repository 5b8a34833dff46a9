// The manager itself, on the simulated system with a replaced clock: the
// background task that applies a vendor chassis' stored settings after its
// wait, and the refusal of that chassis while the task works.
#include "source/cTriggerManagerCache.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "pxiHardwareDatabase/cPxiDeviceDbManager.h"
#include "qorapal/tTime.h"
#include "support/tSimulatedSystem.h"
#include "vendortrigman/QorSimVendor.h"
#include "qorpxitrm.h"

namespace {

using nQORPXITRM_4_0_1::cTriggerManagerCache;
using nQorPxiDriverTools_1_0::cPxiDeviceDbManager;

const char* const kVendorKey = "PXIeChassis(AC4-0077, Acme Instruments, PXIe-4000)";

// A clock that jumps forward by whatever the task sleeps, so its 30 s wait
// and its 3 minute limit pass in no time; a_Step of 0 freezes it.
std::atomic<uint64_t> g_NowMs(0);
std::atomic<uint32_t> g_StepMs(1);

uint64_t fakeTicks()
{
    return g_NowMs.load();
}

void fakeSleep(uint32_t a_Milliseconds)
{
    g_NowMs += a_Milliseconds * g_StepMs.load();
    std::this_thread::yield();
}

class cTriggerManagerCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_NowMs = 5000;
        g_StepMs = 1;
        nQORAPAL000::setTickSource(&fakeTicks);
        nQORAPAL000::setSleepFunction(&fakeSleep);
        m_System.reset(new nQorTest::tSimulatedSystem("vendor-chassis.json"));
        m_System->root().makeFolder("qor-rt/system/pxi");
        tJsonStatus l_Status;
        m_Vendor = qordynlib::load("vendortrigman.dll", l_Status);
        ASSERT_NE(nullptr, m_Vendor);
        vendor<tQorSimVendor_Reset>("QorSimVendor_Reset")();
    }

    void TearDown() override
    {
        m_Manager.reset();
        m_Database.reset();
        cPxiDeviceDbManager::setInstance(nullptr);
        qordynlib::unload(m_Vendor);
        m_System.reset();
        nQORAPAL000::setTickSource(nullptr);
        nQORAPAL000::setSleepFunction(nullptr);
    }

    void initialise()
    {
        tStatus l_Status;
        m_Manager.reset(new cTriggerManagerCache(l_Status));
        m_Database.reset(new cPxiDeviceDbManager(l_Status));
        cPxiDeviceDbManager::setInstance(m_Database.get());
        ASSERT_FALSE(l_Status.isError()) << l_Status.code;
        m_Manager->ConvertIdentificationFile();
        m_Manager->ApplyStoredStaticSettings();
    }

    template <class tFunction>
    tFunction vendor(const char* a_Name)
    {
        tJsonStatus l_Status;
        return qordynlib::symbolAs<tFunction>(m_Vendor, a_Name, l_Status);
    }

    int32_t open(uint32_t& a_rHandle)
    {
        tStatus l_Status;
        m_Manager->OpenChassisById(kVendorKey, "Client", &a_rHandle, 1, l_Status);
        return l_Status.code;
    }

    // Opens until the chassis is no longer busy (bounded in real time).
    int32_t openWhenReady(uint32_t& a_rHandle)
    {
        const std::chrono::steady_clock::time_point l_Limit =
            std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int32_t l_Code = open(a_rHandle);
        while (l_Code == kQorPxiTrm_ErrorNotInitialized && std::chrono::steady_clock::now() < l_Limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            l_Code = open(a_rHandle);
        }
        return l_Code;
    }

    std::unique_ptr<nQorTest::tSimulatedSystem> m_System;
    qordynlib::tModule m_Vendor = nullptr;
    std::unique_ptr<cPxiDeviceDbManager> m_Database;
    std::unique_ptr<cTriggerManagerCache> m_Manager;
};

TEST_F(cTriggerManagerCacheTest, TaskAppliesVendorSettingsAfterItsWait)
{
    // A persistent reservation stored through a first service life.
    initialise();
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, open(l_Handle));
    tStatus l_Reserve;
    m_Manager->SetReservation(l_Handle, 2, 4, 1, l_Reserve);
    ASSERT_FALSE(l_Reserve.isError());
    m_Manager.reset();
    vendor<tQorSimVendor_Reset>("QorSimVendor_Reset")();

    // The next life: nothing happens while the clock stands still.
    g_StepMs = 0;
    initialise();
    uint32_t l_Busy = 0;
    EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, open(l_Busy));
    EXPECT_EQ(0u, vendor<tQorSimVendor_CallCount>("QorSimVendor_CallCount")("PXISA_ChassisTrig_OpenChassis"));

    // Once 30 s have passed the task applies the stored reservation under
    // its label, after clearing the vendor's state.
    g_StepMs = 1;
    uint32_t l_Ready = 0;
    EXPECT_EQ(0, openWhenReady(l_Ready));
    char l_Owner[256] = {0};
    EXPECT_EQ(1, vendor<tQorSimVendor_GetLine>("QorSimVendor_GetLine")(1, 2, 4, nullptr, nullptr, l_Owner));
    EXPECT_GE(g_NowMs.load(), 5000u + 30000u);
    EXPECT_EQ(1u, vendor<tQorSimVendor_CallCount>("QorSimVendor_CallCount")(
                      "PXISA_ChassisTrig_ClearAllRoutesAndReservations"));
}

TEST_F(cTriggerManagerCacheTest, TaskGivesUpAfterThreeMinutes)
{
    initialise();
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, open(l_Handle));
    tStatus l_Reserve;
    m_Manager->SetReservation(l_Handle, 1, 1, 1, l_Reserve);
    ASSERT_FALSE(l_Reserve.isError());
    m_Manager.reset();

    // The vendor refuses every open: the task retries until 3 minutes.
    vendor<tQorSimVendor_SetResult>("QorSimVendor_SetResult")("PXISA_ChassisTrig_OpenChassis", -77);
    initialise();
    uint32_t l_Ready = 0;
    EXPECT_EQ(-77, openWhenReady(l_Ready));
    EXPECT_GE(g_NowMs.load(), 5000u + 180000u);
    // Attempts every 100 ms from 30 s to 3 minutes, then the one above.
    EXPECT_EQ(1500u + 1u + 1u,
              vendor<tQorSimVendor_CallCount>("QorSimVendor_CallCount")("PXISA_ChassisTrig_OpenChassis"));
}

} // namespace
