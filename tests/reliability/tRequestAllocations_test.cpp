// Requests in steady state, counted with the allocator's and the file
// services' test hooks of qorpxitrm_faultsim: no line request, no open by
// key and no close allocates anything once the same request has run; an
// open by number allocates what building the chassis identifier needs and
// the same at every open; a persistent request allocates about what the text
// of its storage file needs and reads no folder of the storage path once it
// has been found. Counts, not times.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "qorpxitrm.h"
#include "reliability/QorTestFaultHooks.h"
#include "reliability/tFaultBench.h"

namespace {

using namespace nQorTest;

const int kRepetitions = 50;

struct tCounts {
    uint64_t m_Allocations;
    uint64_t m_Bytes;
    uint64_t m_Listings;
};

tCounts countsNow()
{
    return tCounts{QorTest_Allocations(), QorTest_AllocatedBytes(), QorTest_FolderListings()};
}

// What a_Request (run kRepetitions times, after one run that is not
// counted) cost per run; every run must return 0.
tCounts perRun(const std::function<int32_t()>& a_Request, const char* a_pName)
{
    EXPECT_EQ(0, a_Request()) << a_pName << " (first run)";
    const tCounts l_Before = countsNow();
    for (int l_Run = 0; l_Run < kRepetitions; ++l_Run) {
        const int32_t l_Code = a_Request();
        if (l_Code != 0) {
            ADD_FAILURE() << a_pName << " returned " << l_Code;
            break;
        }
    }
    const tCounts l_After = countsNow();
    return tCounts{(l_After.m_Allocations - l_Before.m_Allocations) / kRepetitions,
                   (l_After.m_Bytes - l_Before.m_Bytes) / kRepetitions,
                   (l_After.m_Listings - l_Before.m_Listings) / kRepetitions};
}

struct tRequestCase {
    const char* m_pName;
    std::function<int32_t()> m_Request;
};

// The service on the four-chassis system, one client on own chassis 1.
class RequestAllocations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "Client A", &m_Handle));
        ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "Client B", &m_Other));
    }
    void TearDown() override { QORPXI_ChassisTrig_FinalizeService(); }

    tFaultBench m_Bench;
    uint32_t m_Handle = 0;
    uint32_t m_Other = 0;
};

// Every line request, accepted and refused, allocates nothing.
TEST_F(RequestAllocations, LineRequestsAllocateNothing)
{
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(m_Handle, 2, 4, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(m_Handle, 3, 6, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(m_Handle, 1, 6, 3, 6));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(m_Other, 1, 7, 1));
    const uint32_t l_Handle = m_Handle;
    const int32_t l_Buses[8] = {1, 1, 1, 1, 2, 2, 3, 3};
    const int32_t l_Lines[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    const std::vector<tRequestCase> l_Cases = {
        {"SetReservation reserve and release",
         [&] { return PXISA_ChassisTrig_SetReservation(l_Handle, 1, 5, 1) | PXISA_ChassisTrig_SetReservation(l_Handle, 1, 5, 0); }},
        {"SetReservationMultiple of 8 lines and ClearAll",
         [&] {
             int32_t l_Failed = 0;
             const int32_t l_Code = PXISA_ChassisTrig_SetReservationMultiple(l_Handle, 8, l_Buses, l_Lines, &l_Failed);
             // The clear-all also releases 2.4 and 3.6 and clears 1.6 > 3.6.
             const int32_t l_Cleared = PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle);
             const int32_t l_Again = PXISA_ChassisTrig_SetReservation(l_Handle, 2, 4, 1) |
                                     PXISA_ChassisTrig_SetReservation(l_Handle, 3, 6, 1) |
                                     PXISA_ChassisTrig_SetRoute(l_Handle, 1, 6, 3, 6);
             return l_Code | l_Cleared | l_Again | (l_Failed == -1 ? 0 : 1);
         }},
        {"SetRoute and ClearRoute",
         [&] { return PXISA_ChassisTrig_SetRoute(l_Handle, 1, 4, 2, 4) | PXISA_ChassisTrig_ClearRoute(l_Handle, 2, 4); }},
        {"SetRoute of mode 1 from two sources and ClearRoute of each source",
         [&] {
             return QORPXI_ChassisTrig_SetRoute(l_Handle, 1, 4, 2, 4, 1) |
                    QORPXI_ChassisTrig_SetRoute(l_Handle, 3, 4, 2, 4, 1) |
                    QORPXI_ChassisTrig_ClearRoute(l_Handle, 3, 4, 2, 4) |
                    QORPXI_ChassisTrig_ClearRoute(l_Handle, 1, 4, 2, 4);
         }},
        {"GetLineInformation of a driven, a reserved and a free line, every output",
         [&] {
             int32_t l_State = -1;
             int32_t l_SourceBus = -1;
             int32_t l_SourceLine = -1;
             char l_Label[256];
             int32_t l_Code = PXISA_ChassisTrig_GetLineInformation(l_Handle, 3, 6, &l_State, &l_SourceBus,
                                                                   &l_SourceLine, l_Label);
             const bool l_Driven = l_State == 2 && l_SourceBus == 1 && l_SourceLine == 6 &&
                                   std::string(l_Label) == "Client A";
             l_Code |= PXISA_ChassisTrig_GetLineInformation(l_Handle, 1, 7, &l_State, nullptr, nullptr, l_Label);
             const bool l_Reserved = l_State == 1 && std::string(l_Label) == "Client B";
             l_Code |= PXISA_ChassisTrig_GetLineInformation(l_Handle, 2, 7, &l_State, nullptr, nullptr, l_Label);
             const bool l_Free = l_State == 0 && l_Label[0] == '\0';
             return l_Code | (l_Driven && l_Reserved && l_Free ? 0 : 1);
         }},
        {"refused requests: a line reserved twice, another client's line, a bad line, an unknown handle",
         [&] {
             const bool l_Refused = PXISA_ChassisTrig_SetReservation(l_Handle, 2, 4, 1) == kPXISA_ErrorLineAlreadyReserved &&
                                    PXISA_ChassisTrig_SetReservation(l_Handle, 1, 7, 0) == kPXISA_ErrorLineReservedByOther &&
                                    PXISA_ChassisTrig_SetReservation(l_Handle, 1, 8, 1) == kPXISA_ErrorInvalidParameter &&
                                    PXISA_ChassisTrig_SetRoute(l_Handle, 1, 7, 1, 7) == kPXISA_ErrorUnsupported &&
                                    PXISA_ChassisTrig_GetLineInformation(999, 1, 1, nullptr, nullptr, nullptr,
                                                                         nullptr) == kPXISA_ErrorInvalidParameter;
             return l_Refused ? 0 : 1;
         }},
    };
    for (const tRequestCase& l_Case : l_Cases) {
        const tCounts l_Cost = perRun(l_Case.m_Request, l_Case.m_pName);
        EXPECT_EQ(0u, l_Cost.m_Allocations) << l_Case.m_pName;
        EXPECT_EQ(0u, l_Cost.m_Listings) << l_Case.m_pName;
    }
}

// An open by key of a chassis already open, and its close, allocate nothing
// once a client has been through them; so does the standard close.
TEST_F(RequestAllocations, OpenByKeyAndCloseAllocateNothing)
{
    const tCounts l_Cost = perRun(
        [] {
            uint32_t l_Handle = 0;
            const int32_t l_Code = QORPXI_ChassisTrig_OpenChassis(kOwnKey1, "Client C", &l_Handle, 0);
            PXISA_ChassisTrig_CloseChassis(l_Handle);
            return l_Code != 0 ? l_Code : (l_Handle == 3 ? 0 : 1);
        },
        "open by key and close");
    EXPECT_EQ(0u, l_Cost.m_Allocations);
    EXPECT_EQ(0u, l_Cost.m_Bytes);
}

// An open by number builds the chassis' identifier again, which reads its
// description file: the same cost at every open, and every block given back.
TEST_F(RequestAllocations, OpenByNumberCostsTheSameEveryTime)
{
    const auto l_Open = [] {
        uint32_t l_Handle = 0;
        const int32_t l_Code = PXISA_ChassisTrig_OpenChassis(1, "Client C", &l_Handle);
        PXISA_ChassisTrig_CloseChassis(l_Handle);
        return l_Code;
    };
    const tCounts l_First = perRun(l_Open, "open by number and close");
    const uint64_t l_Live = QorTest_LiveBlocks();
    const tCounts l_Second = perRun(l_Open, "open by number and close");
    EXPECT_EQ(l_First.m_Allocations, l_Second.m_Allocations);
    EXPECT_EQ(l_First.m_Bytes, l_Second.m_Bytes);
    EXPECT_EQ(l_Live, QorTest_LiveBlocks());
    std::printf("open by number and close: %llu allocations, %llu bytes\n",
                static_cast<unsigned long long>(l_First.m_Allocations),
                static_cast<unsigned long long>(l_First.m_Bytes));
}

// A persistent request rewrites the storage file: it may allocate about what
// the file's text needs (the printed text, its text-mode bytes and the print
// of the changed entry, each about the file's size or less, and the paths of
// the save) and reads no folder of the storage path once the first save
// found it (before the path was kept, each save read the folders of all its
// components again, and of the temporary file's name).
TEST_F(RequestAllocations, PersistentRequestsAllocateAboutTheTextAndListNoFolderOfThePath)
{
    uint32_t l_Persistent = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey2, "Client P", &l_Persistent, 1));
    // Stored records the file holds beside the request's own.
    for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Persistent, 3, l_Line, 1));
    }
    const auto l_Request = [&] {
        return PXISA_ChassisTrig_SetReservation(l_Persistent, 1, 5, 1) |
               PXISA_ChassisTrig_SetReservation(l_Persistent, 1, 5, 0);
    };
    const tCounts l_Cost = perRun(l_Request, "persistent reserve and release");
    const uint64_t l_FileSize = m_Bench.storedSettings().size();
    ASSERT_GT(l_FileSize, 0u);
    const uint64_t kSaves = 2;
    EXPECT_LE(l_Cost.m_Bytes, kSaves * (4 * l_FileSize + 2048)) << "file of " << l_FileSize << " bytes";
    EXPECT_LE(l_Cost.m_Allocations, kSaves * 20u);
    EXPECT_EQ(0u, l_Cost.m_Listings);
    std::printf("persistent reserve and release: %llu allocations, %llu bytes, %llu folder listings, file %llu bytes\n",
                static_cast<unsigned long long>(l_Cost.m_Allocations),
                static_cast<unsigned long long>(l_Cost.m_Bytes),
                static_cast<unsigned long long>(l_Cost.m_Listings), static_cast<unsigned long long>(l_FileSize));
}

} // namespace

namespace {

// With many stored entries, a persistent request prints only the entry it
// changed and writes the file as pieces: what a save allocates stays a
// small part of the file, however large the file is (before, the whole text
// was assembled and turned into its stored form at every save).
TEST(PersistentSaveAllocations, StayFarBelowTheFileOfManyEntries)
{
    tFaultBench l_Bench;
    std::string l_Stored = "{\"ChassisTriggerEntry\":[";
    for (int l_Entry = 0; l_Entry < 300; ++l_Entry) {
        l_Stored += std::string(l_Entry > 0 ? "," : "") + "{\"ChassisID\":\"PXIeChassis(ABSENT-" +
                    std::to_string(l_Entry) + ", Qor, QorChassis-18)\",\"Reservations\":[";
        for (int l_Line = 0; l_Line < 8; ++l_Line) {
            l_Stored += std::string(l_Line > 0 ? "," : "") + "{\"ClientLabel\":\"Stored Client\",\"Bus\":1,\"Line\":" +
                        std::to_string(l_Line) + "}";
        }
        l_Stored += "]}";
    }
    l_Stored += "]}";
    l_Bench.system().root().writeFile("qor-rt/system/pxi/pxitriggers.json", l_Stored);
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Persistent = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey1, "Client P", &l_Persistent, 1));
    const tCounts l_Cost = perRun([&] {
        return PXISA_ChassisTrig_SetReservation(l_Persistent, 1, 5, 1) |
               PXISA_ChassisTrig_SetReservation(l_Persistent, 1, 5, 0);
    }, "persistent reserve and release among 300 stored entries");
    const uint64_t l_FileSize = l_Bench.storedSettings().size();
    ASSERT_GT(l_FileSize, 200000u);
    const uint64_t kSaves = 2;
    EXPECT_LE(l_Cost.m_Bytes, kSaves * 8192u) << "file of " << l_FileSize << " bytes";
    EXPECT_LE(l_Cost.m_Allocations, kSaves * 20u);
    std::printf("persistent reserve and release among 300 entries: %llu allocations, %llu bytes, file %llu bytes\n",
                static_cast<unsigned long long>(l_Cost.m_Allocations),
                static_cast<unsigned long long>(l_Cost.m_Bytes), static_cast<unsigned long long>(l_FileSize));
    QORPXI_ChassisTrig_FinalizeService();
}

} // namespace
