// The simulated controller built from the example systems: every file lands
// where the library looks for it, and the examples agree with what they
// claim (the legacy chassis key can be formed from the PCI bridges).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bindings/pcibridge/cPciBrdWrapper_sc.h"
#include "bindings/qorqpxi/DynamicQPXILibrary.h"
#include "bindings/qorqpxi/Session.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "pxidrivertools/winlap/Filesystem.h"
#include "qorapal/qorerr.h"
#include "qorapal/tFileSystem.h"
#include "qordynlib/qordynlib.h"
#include "qorapal/tJsonStatus.h"
#include "sim/qorqpxi/QorSimQpxi.h"
#include "support/tSimulatedSystem.h"
#include "support/tStatusAssert.h"

namespace {

using nQorTest::tSimulatedSystem;

// Builds simulated controllers from example system files and checks them through the same layers
// the library uses: platform file calls, module loading, the PCI bridge wrapper and the qorqpxi
// binding. In each test the tSimulatedSystem is declared first, so the sessions and libraries
// declared after it are destroyed before it. The helper here reports whether a file can be opened
// for reading and closes it at once; callers pass it both "/qor-rt/..." and "c:\\qor-rt\\..."
// paths.
bool systemFileExists(const char* a_pPath)
{
    FILE* l_pFile = nQORAPAL000::openFile(a_pPath, "rb");
    if (l_pFile == nullptr) {
        return false;
    }
    std::fclose(l_pFile);
    return true;
}

TEST(tSimulatedSystem, ExamplesPutEveryFileWhereTheLibraryLooks)
{
    struct tCase {
        const char* m_File;
        size_t m_Descriptions; // files of /qor-rt/system/pxi/chassis/
        bool m_Router;         // installs qorsimrouter
        bool m_Identification; // has pxiident.ini and qorpxicfa.loc
        const char* m_Key;     // chassis key of chassis 1
    };
    const tCase l_Cases[] = {
        {"qor-3segment.json", 1, true, false, "PXIeChassis(QC18-000123, Qor, QorChassis-18)"},
        {"qor-1segment.json", 1, true, false, "PXIeChassis(QC8-004711, Qor, QorChassis-8)"},
        {"vendor-chassis.json", 0, false, false, "PXIeChassis(AC4-0077, Acme Instruments, PXIe-4000)"},
        {"legacy-ident.json", 1, true, true, "PXIChassis(Qor, QorChassis-8L, MR02:1C,00)"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_File);
        // Built inside the loop, so one example's system is destroyed before the next one is
        // built.
        tSimulatedSystem l_System(l_Case.m_File);

        tStatus l_ListStatus;
        std::vector<std::string> l_Descriptions;
        nQorPxiDriverTools_1_0::listFiles("/qor-rt/system/pxi/chassis/*.ini", l_Descriptions, l_ListStatus);
        EXPECT_EQ(l_Case.m_Descriptions, l_Descriptions.size());

        tJsonStatus l_LoadStatus;
        qordynlib::tModule l_Router = qordynlib::load("c:\\qor-rt\\system\\PXI\\drivers\\qorsimrouter.dll", l_LoadStatus);
        // A failed load is the expected result for vendor-chassis.json, so the status only
        // explains a mismatch and is not asserted by itself.
        EXPECT_EQ(l_Case.m_Router, l_Router != nullptr) << l_LoadStatus.detail();
        if (l_Router != nullptr) {
            qordynlib::unload(l_Router);
        }
        EXPECT_EQ(l_Case.m_Identification, systemFileExists("/qor-rt/system/pxi/pxiident.ini"));
        EXPECT_EQ(l_Case.m_Identification, systemFileExists("/qor-rt/system/pxi/qorpxicfa.loc"));
        EXPECT_TRUE(systemFileExists("c:\\qor-rt\\system\\qorpcibrd.dll"));

        tJsonStatus l_Bind;
        qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
        // Throws before a Session is made from a library that did not bind; gtest reports the
        // exception as a failure of this test.
        qorerr::throwIfError(l_Bind);
        const qorqpxi::Session l_Session(l_Library);
        EXPECT_EQ(l_Case.m_Key,
                  l_Session.openChassisByNumber(1).getStringAttribute(qorqpxi::Chassis::kChassisKey));
    }
}

TEST(tSimulatedSystem, LegacyChassisKeyIsFormedWithTheRootThatHoldsTheEntryBridge)
{
    tSimulatedSystem l_System("legacy-ident.json");
    tJsonStatus l_Status;
    nQorPciBrdWrapper_15_0::cPciBrdWrapper_sc l_Wrapper(l_Status);
    l_Wrapper.OpenSession(0, l_Status);
    std::vector<uint8_t> l_Roots;
    l_Wrapper.GetRootBuses(l_Roots, l_Status);
    ASSERT_STATUS_OK(l_Status);
    tStatus l_PathStatus;
    // The path starts without a root, since "1C,00" alone does not say which root bus it hangs
    // from; the loop tries each root in turn.
    nQorPxiDriverTools_1_0::cSlotPath l_Path("1C,00", l_PathStatus);
    std::string l_Found;
    for (const uint8_t l_Root : l_Roots) {
        l_Path.setRoot(l_Root);
        // All ones marks "no bridge found". It is set again for every root, together with a new
        // status, so each attempt is judged on its own result.
        uint32_t l_Bridge = 0xFFFFFFFFu;
        tJsonStatus l_Find;
        l_Wrapper.FindBridgeBySlotPath(l_Path, l_Bridge, l_Find);
        if (!l_Find.isError() && l_Bridge != 0xFFFFFFFFu) {
            l_Path.toString(l_Found, l_PathStatus);
            break;
        }
    }
    ASSERT_STATUS_OK(l_PathStatus);
    // If no root matched, l_Found is still empty and this fails.
    EXPECT_EQ("MR02:1C,00", l_Found);

    tJsonStatus l_Bind;
    qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
    qorerr::throwIfError(l_Bind);
    const qorqpxi::Session l_Session(l_Library);
    // The expected key is put together from the path found above, giving "PXIChassis(Qor,
    // QorChassis-8L, MR02:1C,00)", the same key the example table lists.
    EXPECT_EQ("PXIChassis(Qor, QorChassis-8L, " + l_Found + ")",
              l_Session.getChassis().at(0).getStringAttribute(qorqpxi::Chassis::kChassisKey));
}

TEST(tSimulatedSystem, ReplacedSystemIsSeenByTheNextSession)
{
    tSimulatedSystem l_System("qor-1segment.json");
    tJsonStatus l_Bind;
    qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
    qorerr::throwIfError(l_Bind);
    const qorqpxi::Session l_Before(l_Library);
    l_System.replaceSystem(R"({"chassis": [ {"number": 1}, {"number": 2} ]})");
    // Asked after the replacement on purpose: a session opened earlier must keep its one chassis,
    // while a new session on the same library sees two.
    EXPECT_EQ(1u, l_Before.getChassis().size());
    const qorqpxi::Session l_After(l_Library);
    EXPECT_EQ(2u, l_After.getChassis().size());
}

} // namespace

namespace {

// A long session does not grow the stand-in's call log without bound: past
// its bound the newest calls stay, the log says that older ones were
// dropped, and the counters still count every call.
TEST(tSimulatedSystem, CallLogKeepsTheNewestCallsWithinItsBound)
{
    const tSimulatedSystem l_System("qor-3segment.json");
    typedef void(QORSIM_QPXI_CALL * tClose)(uint32_t);
    tJsonStatus l_Status;
    // Looks the module up without loading it, so it must already be in the process at this point.
    const qordynlib::tModule l_Module = qordynlib::findLoaded("qorqpxi.dll");
    ASSERT_TRUE(l_Module != nullptr);
    const tClose l_pClose = qordynlib::symbolAs<tClose>(l_Module, "qorqpxi_close", l_Status);
    ASSERT_TRUE(l_pClose != nullptr);
    // A line such as "qorqpxi_close(1000000)" with its newline takes 23 bytes, so this many calls
    // write well over the bound and force old lines out.
    const uint32_t l_Calls = 3u * QORSIM_QPXI_LOG_MOST_BYTES / 16u; // about three bounds of lines
    for (uint32_t l_Call = 0; l_Call < l_Calls; ++l_Call) {
        // Each call passes a different number, so the last line can be told from all others.
        l_pClose(1000000u + l_Call);
    }
    const std::string l_Log = l_System.qpxiCallLog();
    EXPECT_LE(l_Log.size(), static_cast<size_t>(QORSIM_QPXI_LOG_MOST_BYTES));
    // Dropping old calls must still leave at least half the bound in the log.
    EXPECT_GE(l_Log.size(), static_cast<size_t>(QORSIM_QPXI_LOG_MOST_BYTES / 2));
    EXPECT_EQ(0u, l_Log.find("(earlier calls dropped)\n"));
    const std::string l_Last = "qorqpxi_close(" + std::to_string(1000000u + l_Calls - 1u) + ")\n";
    // The match must end exactly where the log ends; a missing line gives npos and fails too.
    EXPECT_EQ(l_Log.size() - l_Last.size(), l_Log.rfind(l_Last));
    // An exact match, so any other close counted for this system would also fail it.
    EXPECT_EQ(l_Calls, l_System.qpxiCallCount("qorqpxi_close"));
}

} // namespace
