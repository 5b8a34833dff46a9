// The service start through the exported calls, on the simulated system's
// one own chassis: the queries it makes of the PXI query library do not
// grow with the stored settings, since each present chassis' key is read
// once per start, however many stored entries (here of chassis that are not
// present) there are.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "qorpxitrm.h"
#include "support/tSimulatedSystem.h"

namespace {

const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";
const char* const kKeyRead = "qorqpxi_getStringAttribute(";
const char* const kKeyAttribute = ",4101)"; // string attribute 0x1005, the chassis key

// A storage file of a_Entries entries, each a reservation on a chassis that
// is not present.
std::string storedSettings(uint32_t a_Entries)
{
    std::string l_Text = "{\"ChassisTriggerEntry\":[";
    for (uint32_t l_Index = 0; l_Index < a_Entries; ++l_Index) {
        l_Text += std::string(l_Index == 0 ? "" : ",") + "{\"ChassisID\":\"PXIeChassis(ABSENT-"
                  + std::to_string(l_Index) + ", Qor, QorChassis-18)\",\"Reservations\":[{\"ClientLabel\":\"S\","
                  + "\"Bus\":1,\"Line\":" + std::to_string(l_Index % 8) + "}],\"Routes\":[]}";
    }
    return l_Text + "]}";
}

// How often the log holds a read of the chassis key.
uint32_t keyReads(const std::string& a_Log)
{
    uint32_t l_Count = 0;
    size_t l_Start = 0;
    while (l_Start < a_Log.size()) {
        size_t l_End = a_Log.find('\n', l_Start);
        if (l_End == std::string::npos) {
            l_End = a_Log.size();
        }
        const std::string l_Line = a_Log.substr(l_Start, l_End - l_Start);
        if (l_Line.compare(0, std::string(kKeyRead).size(), kKeyRead) == 0
            && l_Line.find(kKeyAttribute) != std::string::npos) {
            ++l_Count;
        }
        l_Start = l_End + 1;
    }
    return l_Count;
}

// The key reads of one start with a_Entries stored entries.
uint32_t keyReadsOfStart(uint32_t a_Entries)
{
    nQorTest::tSimulatedSystem l_System("qor-3segment.json");
    l_System.root().makeFolder("qor-rt/system/pxi");
    if (a_Entries > 0) {
        l_System.root().writeFile(kStorageFile, storedSettings(a_Entries));
    }
    l_System.resetQpxi();
    EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    const uint32_t l_Reads = keyReads(l_System.qpxiCallLog());
    QORPXI_ChassisTrig_FinalizeService();
    return l_Reads;
}

} // namespace

TEST(ServiceStart, ReadsEachPresentChassisKeyOncePerStart)
{
    const uint32_t l_WithOneEntry = keyReadsOfStart(1);
    EXPECT_GE(l_WithOneEntry, 1u) << "the start looks for the entry's chassis by key";
    for (const uint32_t l_Entries : {2u, 8u, 40u}) {
        SCOPED_TRACE(testing::Message() << l_Entries << " stored entries");
        EXPECT_EQ(l_WithOneEntry, keyReadsOfStart(l_Entries));
    }
}
