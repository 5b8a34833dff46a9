// A power cut at any moment of a run of persistent requests: the file calls
// of the library are recorded (the platform layer's recorder) and every
// state a cut may leave on the medium is worked out (tPowerCutModel.h). In
// each, the storage file is complete, the one from before or from after the
// request under way, and every request acknowledged before the cut is in it.
// A killed process keeps the page cache; this check does not. The exports
// are compiled into the program, so that the recorder is the library's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qorpxitrm.h"
#include "support/tPowerCutModel.h"
#include "support/tSimulatedSystem.h"

namespace {

const char* const kOwnKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";

struct tRequest {
    const char* m_Name;
    std::function<int32_t(uint32_t)> m_Call;
    const char* m_Stored; // a text the file holds once the request is acknowledged
};

std::string shown(const std::string& a_Content)
{
    return a_Content.empty() ? std::string("(no file)") : a_Content;
}

TEST(PowerCut, EveryAcknowledgedRequestIsOnTheMediumAndTheFileIsNeverHalf)
{
    nQorTest::tSimulatedSystem l_System("qor-3segment.json");
    l_System.root().makeFolder("qor-rt/system/pxi");
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "P", &l_Handle, 1));

    const tRequest kRequests[] = {
        {"reserve", [](uint32_t a_H) { return PXISA_ChassisTrig_SetReservation(a_H, 2, 0, 1); }, "\"Line\":\t0"},
        {"reserve several",
         [](uint32_t a_H) {
             const int32_t l_Buses[] = {2, 3};
             const int32_t l_Lines[] = {1, 1};
             return PXISA_ChassisTrig_SetReservationMultiple(a_H, 2, l_Buses, l_Lines, nullptr);
         },
         "\"Bus\":\t3"},
        {"route", [](uint32_t a_H) { return PXISA_ChassisTrig_SetRoute(a_H, 1, 0, 2, 0); }, "\"Routes\""},
        {"clear route", [](uint32_t a_H) { return PXISA_ChassisTrig_ClearRoute(a_H, 2, 0); }, nullptr},
        {"release", [](uint32_t a_H) { return PXISA_ChassisTrig_SetReservation(a_H, 2, 1, 0); }, nullptr},
        {"route again", [](uint32_t a_H) { return QORPXI_ChassisTrig_SetRoute(a_H, 3, 0, 2, 0, 0); }, "\"Routes\""},
        {"clear all", [](uint32_t a_H) { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(a_H); }, nullptr},
        {"reserve after all", [](uint32_t a_H) { return PXISA_ChassisTrig_SetReservation(a_H, 1, 7, 1); }, "\"Line\":\t7"},
    };

    // Nothing of the storage file is on the medium when the recording begins.
    nQorTest::tPowerCutRecorder l_Recorder(l_System.root().pathOf("qor-rt/system/pxi"),
                                           std::map<std::string, std::string>());
    std::vector<size_t> l_Acknowledged;    // recorded calls when each request returned
    std::vector<std::string> l_Contents;   // the file each request left ("" before the first)
    l_Contents.push_back(std::string());
    for (const tRequest& l_Request : kRequests) {
        SCOPED_TRACE(l_Request.m_Name);
        ASSERT_EQ(0, l_Request.m_Call(l_Handle));
        l_Acknowledged.push_back(l_Recorder.mark());
        l_Contents.push_back(l_System.root().readFile(kStorageFile));
        if (l_Request.m_Stored != nullptr) {
            EXPECT_NE(std::string::npos, l_Contents.back().find(l_Request.m_Stored)) << l_Contents.back();
        } else {
            EXPECT_EQ(std::string::npos, l_Contents.back().find(l_Request.m_Name)) << l_Contents.back();
        }
    }

    // A cut after any number of recorded calls, once d requests were
    // acknowledged: the file is the one request d left (holding all that was
    // acknowledged), or the one the request under way leaves; never none
    // once one was acknowledged, never a part of one, never an older one.
    uint32_t l_States = 0;
    for (size_t l_Count = 0; l_Count <= l_Recorder.eventCount() && !::testing::Test::HasFailure(); ++l_Count) {
        size_t l_Done = 0;
        while (l_Done < l_Acknowledged.size() && l_Acknowledged[l_Done] <= l_Count) {
            ++l_Done;
        }
        std::set<std::string> l_Allowed;
        l_Allowed.insert(l_Contents[l_Done]);
        if (l_Done + 1 < l_Contents.size()) {
            l_Allowed.insert(l_Contents[l_Done + 1]);
        }
        for (const std::string& l_Content : l_Recorder.contentsAfterCut("pxitriggers.json", l_Count)) {
            ++l_States;
            EXPECT_TRUE(l_Allowed.count(l_Content) != 0)
                << "a cut after " << l_Count << " file calls, " << l_Done << " requests acknowledged, may leave:\n"
                << shown(l_Content) << "\ninstead of:\n"
                << shown(l_Contents[l_Done]) << "\ncalls:\n"
                << l_Recorder.eventText();
            if (::testing::Test::HasFailure()) {
                break;
            }
        }
    }
    EXPECT_GT(l_States, 2u * l_Acknowledged.size());
    RecordProperty("states", static_cast<int>(l_States));
    QORPXI_ChassisTrig_FinalizeService();
}

} // namespace
