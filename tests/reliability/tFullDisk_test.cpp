// A really full controller disk, through the exported calls of the built
// library: the storage folder C:\QOR-RT\SYSTEM\pxi is a small tmpfs mount
// filled with a file until the system answers ENOSPC, so that not even the
// temporary file of a save finds room. Each persistent request (reserve,
// route, release, clear all) is refused with -52008 and changes nothing: the
// lines, the router's hardware and the storage file byte for byte. Once the
// space is freed, one more persistent request is stored together with
// exactly the settings of the requests that succeeded, and a restart of the
// service (a reboot) brings back what such a run stores and nothing of the
// refused requests. A restart while the disk is still full starts with the
// stored settings and writes nothing. Linux, as the superuser (mounting a
// tmpfs); elsewhere the test is skipped and says why.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"
#include "support/tSimulatedSystem.h"
#include "triggerrouter/QorSimRouter.h"

namespace {

namespace fs = std::filesystem;

const char* const kOwnKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kRouterPath = "c:\\qor-rt\\system\\PXI\\drivers\\qorsimrouter.dll";
const char* const kOwnResource = "MR00:08,1C,00";
const char* const kStorageFolder = "qor-rt/system/pxi";
const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";
const char* const kFiller = "qor-rt/system/pxi/filler.bin";
// Small, so that filling it is quick; a page is the unit of its space.
const char* const kMountSize = "64k";

// The handles of the set-up: two persistent clients P and Q, a standard
// client A, and an observer.
struct tHandles {
    uint32_t m_P = 0;
    uint32_t m_Q = 0;
    uint32_t m_A = 0;
    uint32_t m_Observer = 0;
};

std::string quoted(const std::string& a_Path) { return "'" + a_Path + "'"; }

class FullDisk : public ::testing::Test {
protected:
    // The storage folder becomes a tmpfs mount; the description and driver
    // folders the simulated system built in it stay on the ordinary disk
    // beside it and are reached through symbolic links, so that the mount
    // holds nothing but what the service writes (and the filler).
    void SetUp() override
    {
        const fs::path l_Folder = m_System.root().pathOf(kStorageFolder);
        const fs::path l_Beside = m_System.root().pathOf("ordinary-disk");
        fs::rename(l_Folder, l_Beside);
        fs::create_directory(l_Folder);
        const std::string l_Errors = m_System.root().pathOf("mount-errors.txt");
        const std::string l_Command = "mount -t tmpfs -o size=" + std::string(kMountSize) + " qorpxitrm-full " +
                                      quoted(l_Folder.string()) + " 2>" + quoted(l_Errors);
        if (std::system(l_Command.c_str()) != 0) {
            const std::string l_Reason = m_System.root().readFile("mount-errors.txt");
            fs::remove(l_Folder);
            fs::rename(l_Beside, l_Folder);
            GTEST_SKIP() << "a tmpfs cannot be mounted here (the check needs the superuser): " << l_Reason;
        }
        m_Mounted = true;
        for (const fs::directory_entry& l_Entry : fs::directory_iterator(l_Beside)) {
            fs::create_symlink(l_Entry.path(), l_Folder / l_Entry.path().filename());
        }

        tJsonStatus l_Status;
        m_Router = qordynlib::load(kRouterPath, l_Status);
        ASSERT_NE(nullptr, m_Router) << l_Status.detail();
        m_GetConnections =
            qordynlib::symbolAs<tQorSimRouter_GetConnections>(m_Router, "QorSimRouter_GetConnections", l_Status);
        ASSERT_NE(nullptr, m_GetConnections);
        m_ResetRouter = qordynlib::symbolAs<tQorSimRouter_Reset>(m_Router, "QorSimRouter_Reset", l_Status);
        ASSERT_NE(nullptr, m_ResetRouter);
    }

    // Unmounted whatever happened, so that no run leaves a mount behind;
    // the service first lets go of its files there.
    void TearDown() override
    {
        QORPXI_ChassisTrig_FinalizeService();
        if (m_Router != nullptr) {
            qordynlib::unload(m_Router);
        }
        if (m_Mounted) {
            const std::string l_Folder = quoted(m_System.root().pathOf(kStorageFolder));
            if (std::system(("umount " + l_Folder).c_str()) != 0) {
                ADD_FAILURE() << "the tmpfs at " << l_Folder << " could not be unmounted; detached instead";
                if (std::system(("umount -l " + l_Folder).c_str()) != 0) {
                    ADD_FAILURE() << "the tmpfs at " << l_Folder << " could not be detached either";
                }
            }
        }
    }

    // A fresh service on an empty storage file and fresh hardware, with the
    // persistent reservations 1.0 and 2.0 and the route 1.0 > 2.0 of P, the
    // persistent reservation 3.1 of Q and the plain reservation 3.0 of A.
    void setUpClients(tHandles& a_rHandles)
    {
        QORPXI_ChassisTrig_FinalizeService();
        m_ResetRouter();
        m_System.root().writeFile(kStorageFile, "{\"ChassisTriggerEntry\": []}");
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "P", &a_rHandles.m_P, 1));
        ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "Q", &a_rHandles.m_Q, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "A", &a_rHandles.m_A));
        ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "observer", &a_rHandles.m_Observer));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_P, 1, 0, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_P, 2, 0, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(a_rHandles.m_P, 1, 0, 2, 0));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_Q, 3, 1, 1));
        ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rHandles.m_A, 3, 0, 1));
    }

    // The one persistent request made once the space is freed.
    static int32_t goodRequest(const tHandles& a_Handles)
    {
        return PXISA_ChassisTrig_SetReservation(a_Handles.m_Q, 1, 7, 1);
    }

    // After a restart: every line as a fresh client reads it, then the
    // router's routes.
    std::string afterReboot()
    {
        QORPXI_ChassisTrig_FinalizeService();
        m_ResetRouter();
        EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        uint32_t l_Reader = 0;
        EXPECT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "reader", &l_Reader));
        return linesAndHardware(l_Reader);
    }

    // Every line as a_Handle reads it, then the stand-in router's routes.
    std::string linesAndHardware(uint32_t a_Handle)
    {
        std::string l_Text;
        for (int32_t l_Bus = 1; l_Bus <= 3; ++l_Bus) {
            for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
                int32_t l_State = -1;
                int32_t l_SourceBus = -1;
                int32_t l_SourceLine = -1;
                char l_Owner[256] = "";
                const int32_t l_Code = PXISA_ChassisTrig_GetLineInformation(a_Handle, l_Bus, l_Line, &l_State,
                                                                            &l_SourceBus, &l_SourceLine, l_Owner);
                l_Text += std::to_string(l_Code) + ":" + std::to_string(l_State) + l_Owner;
                if (l_State == 2) {
                    l_Text += "<" + std::to_string(l_SourceBus) + "." + std::to_string(l_SourceLine);
                }
                l_Text += " ";
            }
        }
        int32_t l_Values[5 * 64];
        const int32_t l_Count = m_GetConnections(kOwnResource, l_Values, 64);
        for (int32_t l_Index = 0; l_Index < l_Count && l_Index < 64; ++l_Index) {
            l_Text += "\nroute";
            for (int l_Value = 0; l_Value < 5; ++l_Value) {
                l_Text += " " + std::to_string(l_Values[5 * l_Index + l_Value]);
            }
        }
        return l_Text;
    }

    std::string storedBytes() const
    {
        return m_System.root().exists(kStorageFile) ? m_System.root().readFile(kStorageFile) : std::string();
    }

    // The stored records of the own chassis' entry, one "label bus.line" or
    // "route sb.sl>db.dl" per line, in stored order.
    std::string storedRecords() const
    {
        std::string l_Text;
        cJSON* l_pRoot = cJSON_Parse(storedBytes().c_str());
        const cJSON* l_pEntry = nullptr;
        cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pRoot, "ChassisTriggerEntry"))
        {
            const cJSON* l_pItem = nullptr;
            cJSON_ArrayForEach(l_pItem, cJSON_GetObjectItemCaseSensitive(l_pEntry, "Reservations"))
            {
                const cJSON* l_pLabel = cJSON_GetObjectItemCaseSensitive(l_pItem, "ClientLabel");
                l_Text += std::string(cJSON_IsString(l_pLabel) ? l_pLabel->valuestring : "?") + " " +
                          number(l_pItem, "Bus") + "." + number(l_pItem, "Line") + "\n";
            }
            cJSON_ArrayForEach(l_pItem, cJSON_GetObjectItemCaseSensitive(l_pEntry, "Routes"))
            {
                const cJSON* l_pSource = cJSON_GetObjectItemCaseSensitive(l_pItem, "Source");
                const cJSON* l_pDestination = cJSON_GetObjectItemCaseSensitive(l_pItem, "Destination");
                l_Text += "route " + number(l_pSource, "Bus") + "." + number(l_pSource, "Line") + ">" +
                          number(l_pDestination, "Bus") + "." + number(l_pDestination, "Line") + "\n";
            }
        }
        cJSON_Delete(l_pRoot);
        return l_Text;
    }

    static std::string number(const cJSON* a_pObject, const char* a_pName)
    {
        const cJSON* l_pItem = cJSON_GetObjectItemCaseSensitive(a_pObject, a_pName);
        return cJSON_IsNumber(l_pItem) ? std::to_string(l_pItem->valueint) : "?";
    }

    // Writes the filler until the system refuses more, then checks that the
    // mount has no byte left: no save can write its temporary file.
    void fillTheDisk()
    {
        {
            std::ofstream l_Filler(m_System.root().pathOf(kFiller), std::ios::binary);
            const std::string l_Block(1024, 'f');
            while (l_Filler.write(l_Block.data(), static_cast<std::streamsize>(l_Block.size())).flush()) {
            }
        }
        std::error_code l_Error;
        const fs::space_info l_Space = fs::space(m_System.root().pathOf(kStorageFolder), l_Error);
        ASSERT_FALSE(l_Error) << l_Error.message();
        ASSERT_EQ(0u, l_Space.available) << "the storage folder is not full";
        ASSERT_GT(fs::file_size(m_System.root().pathOf(kFiller)), 0u);
    }

    void freeTheDisk() { fs::remove(m_System.root().pathOf(kFiller)); }

    nQorTest::tSimulatedSystem m_System{"qor-3segment.json"};
    bool m_Mounted = false;
    qordynlib::tModule m_Router = nullptr;
    tQorSimRouter_GetConnections m_GetConnections = nullptr;
    tQorSimRouter_Reset m_ResetRouter = nullptr;
};

struct tRequestCase {
    const char* m_Name;
    std::function<int32_t(const tHandles&)> m_Request;
};

// The persistent requests a full disk refuses: a reservation, a route, a
// release and a clear-all, each by a persistent client.
const tRequestCase kRefusedRequests[] = {
    {"reserve", [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_P, 1, 5, 1); }},
    {"route", [](const tHandles& a_H) { return PXISA_ChassisTrig_SetRoute(a_H.m_Q, 1, 1, 3, 1); }},
    {"release", [](const tHandles& a_H) { return PXISA_ChassisTrig_SetReservation(a_H.m_Q, 3, 1, 0); }},
    {"clear all", [](const tHandles& a_H) { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(a_H.m_P); }},
};

// Every request on the full disk: -52008 and nothing changed; after the
// space is freed a good request stores exactly the set-up's settings and its
// own; a reboot then shows exactly what a run without the refused requests
// shows, the refused settings nowhere.
TEST_F(FullDisk, RefusedRequestsChangeNothingAndDoNotComeBackAfterTheSpaceIsFreed)
{
    // The run without the refused requests, on the same disk with room.
    tHandles l_Handles;
    setUpClients(l_Handles);
    const std::string l_SetUpRecords = storedRecords();
    ASSERT_EQ("P 1.0\nP 2.0\nQ 3.1\nroute 1.0>2.0\n", l_SetUpRecords);
    ASSERT_EQ(0, goodRequest(l_Handles));
    const std::string l_ExpectedRecords = storedRecords();
    ASSERT_EQ("P 1.0\nP 2.0\nQ 3.1\nQ 1.7\nroute 1.0>2.0\n", l_ExpectedRecords);
    const std::string l_ExpectedAfterReboot = afterReboot();

    setUpClients(l_Handles);
    const std::string l_Lines = linesAndHardware(l_Handles.m_Observer);
    const std::string l_Bytes = storedBytes();
    fillTheDisk();
    for (const tRequestCase& l_Case : kRefusedRequests) {
        SCOPED_TRACE(l_Case.m_Name);
        EXPECT_EQ(kQorPxiTrm_ErrorOSFault, l_Case.m_Request(l_Handles));
        EXPECT_EQ(l_Lines, linesAndHardware(l_Handles.m_Observer));
        EXPECT_EQ(l_Bytes, storedBytes());
    }

    freeTheDisk();
    ASSERT_EQ(0, goodRequest(l_Handles));
    EXPECT_EQ(l_ExpectedRecords, storedRecords());
    EXPECT_EQ(l_ExpectedAfterReboot, afterReboot());
}

// Each refused request alone, followed at once by the good request on the
// freed disk: what a single failure leaves behind shows in the next save
// and after the reboot.
TEST_F(FullDisk, EachRefusedRequestAloneLeavesNothingForTheNextSave)
{
    tHandles l_Handles;
    setUpClients(l_Handles);
    ASSERT_EQ(0, goodRequest(l_Handles));
    const std::string l_ExpectedRecords = storedRecords();
    const std::string l_ExpectedAfterReboot = afterReboot();

    for (const tRequestCase& l_Case : kRefusedRequests) {
        SCOPED_TRACE(l_Case.m_Name);
        setUpClients(l_Handles);
        const std::string l_Lines = linesAndHardware(l_Handles.m_Observer);
        const std::string l_Bytes = storedBytes();
        fillTheDisk();
        EXPECT_EQ(kQorPxiTrm_ErrorOSFault, l_Case.m_Request(l_Handles));
        EXPECT_EQ(l_Lines, linesAndHardware(l_Handles.m_Observer));
        EXPECT_EQ(l_Bytes, storedBytes());
        freeTheDisk();
        ASSERT_EQ(0, goodRequest(l_Handles));
        EXPECT_EQ(l_ExpectedRecords, storedRecords());
        EXPECT_EQ(l_ExpectedAfterReboot, afterReboot());
    }
}

// A restart while the disk is still full: the service starts with the
// stored settings as a restart with room does, writes nothing, and a
// persistent request after it is refused as before it.
TEST_F(FullDisk, RestartOnTheFullDiskStartsWithTheStoredSettings)
{
    tHandles l_Handles;
    setUpClients(l_Handles);
    const std::string l_ExpectedAfterReboot = afterReboot();

    setUpClients(l_Handles);
    const std::string l_Bytes = storedBytes();
    fillTheDisk();
    EXPECT_EQ(l_ExpectedAfterReboot, afterReboot());
    EXPECT_EQ(l_Bytes, storedBytes());
    uint32_t l_Client = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "R", &l_Client, 1));
    EXPECT_EQ(kQorPxiTrm_ErrorOSFault, PXISA_ChassisTrig_SetReservation(l_Client, 1, 6, 1));
    EXPECT_EQ(l_Bytes, storedBytes());
    freeTheDisk();
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Client, 1, 6, 1));
    EXPECT_EQ("P 1.0\nP 2.0\nQ 3.1\nR 1.6\nroute 1.0>2.0\n", storedRecords());
}

} // namespace
