// Concurrent clients on four chassis (two own, two of another vendor), made
// through the exported calls from several threads while the service is
// finalised and initialised again and the background tasks of the other
// vendor's stored settings run. Built under ThreadSanitizer (races,
// lock-order inversions) and AddressSanitizer with LeakSanitizer by the
// test command; in every build it checks that no call hangs and that, once
// the service stands still, every line reads as its client was told.
//
// The exports are compiled into this program (not the built library), so
// that the time base it replaces is the library's: the stored-settings
// tasks then wait their 30 seconds in a few dozen milliseconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qorapal/tTime.h"
#include "qorpxitrm.h"
#include "reliability/tFaultBench.h"
#include "reliability/tOwnChassisModel.h"

namespace {

using namespace nQorTest;

// A clock running 600 times faster than the real one, and a sleep that
// waits a real millisecond at most.
uint64_t fastTicks()
{
    static const std::chrono::steady_clock::time_point s_Start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
               std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - s_Start).count()) *
           600u / 1000u;
}

void shortSleep(uint32_t a_Milliseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(a_Milliseconds > 0 ? 1000 : 0));
}

// Bounds, scaled by QOR_STRESS_SCALE (default 1) for longer runs.
int scaled(int a_Value)
{
    const char* l_pScale = std::getenv("QOR_STRESS_SCALE");
    const int l_Scale = l_pScale != nullptr ? std::atoi(l_pScale) : 1;
    return a_Value * (l_Scale > 0 ? l_Scale : 1);
}

// One client: a chassis, a label, the lines (on every bus) it alone uses.
// Line 7 holds the first stored settings. A vendor's library sees one client per
// chassis connection (the label that opened it), so each vendor chassis has
// one client.
struct tClientPlan {
    const char* m_Key;
    const char* m_Label;
    bool m_Vendor;
    int32_t m_FirstLine; // uses lines m_FirstLine and m_FirstLine + 1
};

const tClientPlan kPlans[] = {
    {kOwnKey1, "own1-a", false, 0}, {kOwnKey1, "own1-b", false, 2}, {kOwnKey1, "own1-c", false, 4},
    {kOwnKey2, "own2-a", false, 0},  {kOwnKey2, "own2-b", false, 4},  {kVendorKey3, "vendor3", true, 2},
    {kVendorKey4, "vendor4", true, 4},
};
const size_t kClientCount = sizeof(kPlans) / sizeof(kPlans[0]);

class tClient {
public:
    tClient(const tClientPlan& a_Plan, uint32_t a_Seed)
        : m_Plan(a_Plan), m_Random(a_Seed), m_Handle(0), m_Model(std::vector<int32_t>{1, 2, 3})
    {
    }

    // Any request, any outcome, until a_rDone: the service may be going down
    // or coming up under the client, and its handle may have become another
    // client's.
    void hammer(const std::atomic<bool>& a_rDone)
    {
        while (!a_rDone.load()) {
            if (m_Handle == 0 || pick(25) == 0) {
                open(false);
                continue;
            }
            request(false);
        }
    }

    // A fresh handle, everything of the label cleared; the model starts empty.
    bool begin()
    {
        m_Handle = 0;
        for (int l_Attempt = 0; l_Attempt < 2000 && m_Handle == 0; ++l_Attempt) {
            open(true);
            if (m_Handle == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a stored-settings task still busy
            }
        }
        if (m_Handle == 0) {
            return false;
        }
        m_Model = tOwnChassisModel(std::vector<int32_t>{1, 2, 3});
        return PXISA_ChassisTrig_ClearAllRoutesAndReservations(m_Handle) == 0;
    }

    // Requests on the client's own lines only, each checked against what
    // the client was told before: the code is the model's (own chassis).
    std::string track(int a_Requests)
    {
        for (int l_Index = 0; l_Index < a_Requests; ++l_Index) {
            const std::string l_Failure = request(true);
            if (!l_Failure.empty()) {
                return l_Failure;
            }
        }
        return std::string();
    }

    // Every line of the client reads as the model has it.
    std::string check()
    {
        for (int32_t l_Bus = 1; l_Bus <= 3; ++l_Bus) {
            for (int32_t l_Line = m_Plan.m_FirstLine; l_Line < m_Plan.m_FirstLine + 2; ++l_Line) {
                int32_t l_State = -1;
                int32_t l_SourceBus = -1;
                int32_t l_SourceLine = -1;
                char l_Label[256] = "";
                const int32_t l_Code = PXISA_ChassisTrig_GetLineInformation(m_Handle, l_Bus, l_Line, &l_State,
                                                                            &l_SourceBus, &l_SourceLine, l_Label);
                int32_t l_ExpectedState = 0;
                int32_t l_ExpectedBus = 0;
                int32_t l_ExpectedLine = 0;
                bool l_WritesSource = false;
                std::string l_Owner;
                m_Model.lineInformation(l_Bus, l_Line, l_ExpectedState, l_ExpectedBus, l_ExpectedLine, l_WritesSource,
                                        l_Owner);
                if (l_Code != 0 || l_State != l_ExpectedState || l_Owner != l_Label ||
                    (l_State == 2 && (l_SourceBus != l_ExpectedBus || l_SourceLine != l_ExpectedLine))) {
                    return std::string(m_Plan.m_Label) + ": line " + std::to_string(l_Bus) + "." +
                           std::to_string(l_Line) + " reads " + std::to_string(l_Code) + "/" + std::to_string(l_State) +
                           " " + l_Label + ", the client was told " + std::to_string(l_ExpectedState) + " " + l_Owner;
                }
            }
        }
        return std::string();
    }

    const tOwnChassisModel& model() const { return m_Model; }
    const tClientPlan& plan() const { return m_Plan; }
    void forget() { m_Handle = 0; }

private:
    uint32_t pick(uint32_t a_Count) { return static_cast<uint32_t>(m_Random() % a_Count); }

    // Any open in the race phase; a standard handle (own chassis) or the
    // persistent handle a vendor chassis needs when tracked.
    void open(bool a_Tracked)
    {
        uint32_t l_Handle = 0;
        const bool l_ById = m_Plan.m_Vendor || (!a_Tracked && pick(2) == 0);
        const uint32_t l_Options = m_Plan.m_Vendor ? 1u : (a_Tracked ? 0u : pick(2));
        const int32_t l_Code = l_ById ? QORPXI_ChassisTrig_OpenChassis(m_Plan.m_Key, m_Plan.m_Label, &l_Handle, l_Options)
                                      : PXISA_ChassisTrig_OpenChassis(m_Plan.m_Key == kOwnKey1 ? 1u : 2u,
                                                                      m_Plan.m_Label, &l_Handle);
        if (l_Code == 0) {
            if (m_Handle != 0 && !a_Tracked) {
                PXISA_ChassisTrig_CloseChassis(m_Handle);
            }
            m_Handle = l_Handle;
        }
    }

    // One random request on the client's lines; with a_Check, its code is
    // compared with the model's.
    std::string request(bool a_Check)
    {
        const int32_t l_Bus = 1 + static_cast<int32_t>(pick(3));
        const int32_t l_Line = m_Plan.m_FirstLine + static_cast<int32_t>(pick(2));
        int32_t l_OtherBus = 1 + static_cast<int32_t>(pick(3));
        int32_t l_Code = 0;
        int32_t l_Expected = 0;
        std::string l_What;
        switch (pick(m_Plan.m_Vendor ? 3 : 6)) {
        case 0:
        case 1: {
            const int32_t l_Reserve = static_cast<int32_t>(pick(2));
            l_What = "SetReservation " + std::to_string(l_Bus) + "." + std::to_string(l_Line) + " " + std::to_string(l_Reserve);
            l_Code = PXISA_ChassisTrig_SetReservation(m_Handle, l_Bus, l_Line, l_Reserve);
            l_Expected = m_Model.setReservation(m_Plan.m_Label, l_Bus, l_Line, l_Reserve, false);
            break;
        }
        case 2: {
            int32_t l_State = 0;
            l_What = "GetLineInformation";
            l_Code = PXISA_ChassisTrig_GetLineInformation(m_Handle, l_Bus, l_Line, &l_State, nullptr, nullptr, nullptr);
            l_Expected = 0;
            break;
        }
        case 3: {
            if (l_OtherBus == l_Bus) {
                l_OtherBus = l_Bus % 3 + 1;
            }
            const int32_t l_Mode = static_cast<int32_t>(pick(2));
            l_What = "SetRoute " + std::to_string(l_OtherBus) + "." + std::to_string(l_Line) + ">" + std::to_string(l_Bus) +
                     "." + std::to_string(l_Line) + " mode " + std::to_string(l_Mode);
            l_Code = QORPXI_ChassisTrig_SetRoute(m_Handle, l_OtherBus, l_Line, l_Bus, l_Line, l_Mode);
            l_Expected = m_Model.setRoute(m_Plan.m_Label, l_OtherBus, l_Line, l_Bus, l_Line, l_Mode, false);
            break;
        }
        case 4: {
            l_What = "ClearRoute " + std::to_string(l_Bus) + "." + std::to_string(l_Line);
            l_Code = PXISA_ChassisTrig_ClearRoute(m_Handle, l_Bus, l_Line);
            l_Expected = m_Model.clearRoute(m_Plan.m_Label, -1, -1, l_Bus, l_Line, false);
            break;
        }
        default: {
            const int32_t l_Buses[] = {l_Bus, l_OtherBus};
            const int32_t l_Lines[] = {l_Line, l_Line};
            int32_t l_Failed = 0;
            l_What = "SetReservationMultiple";
            l_Code = PXISA_ChassisTrig_SetReservationMultiple(m_Handle, 2, l_Buses, l_Lines, &l_Failed);
            l_Expected = m_Model.setReservationMultiple(m_Plan.m_Label, 2, l_Buses, l_Lines, false, &l_Failed);
            break;
        }
        }
        if (a_Check && l_Code != l_Expected) {
            return std::string(m_Plan.m_Label) + ": " + l_What + " gave " + std::to_string(l_Code) + ", expected " +
                   std::to_string(l_Expected);
        }
        return std::string();
    }

    const tClientPlan& m_Plan;
    std::mt19937 m_Random;
    uint32_t m_Handle;
    tOwnChassisModel m_Model; // the client's own lines (the vendor library follows the same rules for these requests)
};

// Runs a_Work on one thread per client and waits for all of them.
void onEveryClient(std::vector<tClient>& a_rClients, const std::function<void(tClient&)>& a_Work)
{
    std::vector<std::thread> l_Threads;
    for (tClient& l_Client : a_rClients) {
        l_Threads.emplace_back([&a_Work, &l_Client] { a_Work(l_Client); });
    }
    for (std::thread& l_Thread : l_Threads) {
        l_Thread.join();
    }
}

TEST(ConcurrentClients, AgreeWithWhatTheyWereToldWhileTheServiceRestarts)
{
    nQORAPAL000::setTickSource(fastTicks);
    nQORAPAL000::setSleepFunction(shortSleep);
    {
        tFaultBench l_Bench;
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        std::vector<tClient> l_Clients;
        for (size_t l_Index = 0; l_Index < kClientCount; ++l_Index) {
            l_Clients.emplace_back(kPlans[l_Index], static_cast<uint32_t>(1000 + l_Index));
        }
        // Stored settings on every chassis, so that each start re-applies
        // them and starts the tasks of the vendor chassis.
        for (const char* l_pKey : {kOwnKey1, kOwnKey2, kVendorKey3, kVendorKey4}) {
            uint32_t l_Handle = 0;
            ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(l_pKey, "stored", &l_Handle, 1));
            ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 3, 7, 1));
            ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(l_Handle, 1, 7, 3, 7));
            PXISA_ChassisTrig_CloseChassis(l_Handle);
        }
        const int l_Rounds = scaled(3);
        for (int l_Round = 0; l_Round < l_Rounds; ++l_Round) {
            SCOPED_TRACE("round " + std::to_string(l_Round));
            // Race phase: every kind of request while the service goes down
            // and comes up again under the clients.
            // Some runs of the service are long enough for the tasks of the
            // vendor chassis to wait, try and apply their stored settings
            // while the clients work (the clock runs 600 times faster).
            std::atomic<bool> l_Done(false);
            std::thread l_Service([&l_Done, l_Round] {
                const int kRunMilliseconds[] = {3, 150, 20, 90, 1, 120};
                for (int l_Restart = 0; l_Restart < scaled(6); ++l_Restart) {
                    QORPXI_ChassisTrig_FinalizeService();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    QORPXI_ChassisTrig_InitializeService();
                    QORPXI_ChassisTrig_StartService();
                    std::this_thread::sleep_for(std::chrono::milliseconds(kRunMilliseconds[(l_Restart + l_Round) % 6]));
                    QORPXI_ChassisTrig_StopService();
                }
                l_Done.store(true);
            });
            onEveryClient(l_Clients, [&l_Done](tClient& a_rClient) { a_rClient.hammer(l_Done); });
            l_Service.join();
            if (l_Round == 0) {
                // The tasks opened their vendor chassis under the stored
                // label (the set-up's own open aside) while the clients ran.
                const std::string l_Log = l_Bench.vendorCallLog();
                size_t l_TaskOpens = 0;
                for (size_t l_At = l_Log.find("OpenChassis(3,stored)=0"); l_At != std::string::npos;
                     l_At = l_Log.find("OpenChassis(3,stored)=0", l_At + 1)) {
                    ++l_TaskOpens;
                }
                EXPECT_LT(1u, l_TaskOpens) << "no stored-settings task ran";
            }

            // Tracked phase: the service stands still, nothing is stored
            // (a stale handle may have made requests for another client's
            // label in the race), every client starts afresh and its every
            // answer is checked.
            QORPXI_ChassisTrig_FinalizeService();
            l_Bench.vendorReset();
            ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
            for (const char* l_pKey : {kOwnKey1, kOwnKey2, kVendorKey3, kVendorKey4}) {
                uint32_t l_Handle = 0;
                // A vendor chassis is busy until its stored-settings task is done.
                int32_t l_Opened = -1;
                for (int l_Attempt = 0; l_Attempt < 5000 && l_Opened != 0; ++l_Attempt) {
                    l_Opened = QORPXI_ChassisTrig_OpenChassis(l_pKey, "janitor", &l_Handle, 1);
                    if (l_Opened != 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                }
                ASSERT_EQ(0, l_Opened) << l_pKey;
                EXPECT_EQ(0, PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle)) << l_pKey;
                PXISA_ChassisTrig_CloseChassis(l_Handle);
            }
            QORPXI_ChassisTrig_FinalizeService();
            l_Bench.vendorReset();
            ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
            std::vector<std::string> l_Failures(l_Clients.size());
            onEveryClient(l_Clients, [&](tClient& a_rClient) {
                std::string& l_Failure = l_Failures[static_cast<size_t>(&a_rClient - &l_Clients[0])];
                if (!a_rClient.begin()) {
                    l_Failure = std::string(a_rClient.plan().m_Label) + ": cannot open and clear";
                    return;
                }
                l_Failure = a_rClient.track(scaled(200));
            });
            for (const std::string& l_Failure : l_Failures) {
                EXPECT_EQ("", l_Failure);
            }
            // Afterwards, every line as its client was told, and the
            // hardware of each own chassis holds exactly the clients' routes.
            for (tClient& l_Client : l_Clients) {
                EXPECT_EQ("", l_Client.check());
            }
            for (const char* l_pKey : {kOwnKey1, kOwnKey2}) {
                std::vector<tModelRoute> l_Expected;
                for (const tClient& l_Client : l_Clients) {
                    if (l_Client.plan().m_Key == l_pKey) {
                        for (const tModelRoute& l_Route : l_Client.model().connections()) {
                            l_Expected.push_back(l_Route);
                        }
                    }
                }
                std::sort(l_Expected.begin(), l_Expected.end());
                const std::vector<tModelRoute> l_Hardware =
                    l_Bench.hardware(l_pKey == kOwnKey1 ? kOwnResource1 : kOwnResource2);
                std::string l_ExpectedText;
                std::string l_HardwareText;
                for (const tModelRoute& l_Route : l_Expected) {
                    l_ExpectedText += l_Route.text() + " ";
                }
                for (const tModelRoute& l_Route : l_Hardware) {
                    l_HardwareText += l_Route.text() + " ";
                }
                EXPECT_EQ(l_ExpectedText, l_HardwareText) << l_pKey;
            }
            for (tClient& l_Client : l_Clients) {
                l_Client.forget();
            }
            if (::testing::Test::HasFailure()) {
                break;
            }
        }
        QORPXI_ChassisTrig_FinalizeService();
        EXPECT_EQ(0u, l_Bench.vendorConnections());
        EXPECT_EQ(0u, l_Bench.system().qpxiOpenHandles());
    }
    nQORAPAL000::setSleepFunction(nullptr);
    nQORAPAL000::setTickSource(nullptr);
}

} // namespace
