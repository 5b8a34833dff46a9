// Tests of the trigger router driver binding against the stand-in driver:
// loading from the drivers folder, binding, code translation, missing entry
// points and the refusal of driver names that leave the drivers folder.
#include "triggerrouterwrapper/cTriggerRouterWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/tStatusAssert.h"
#include "support/tTestRoot.h"
#include "triggerrouterwrapper/tSimRouter.h"
#include "qorpxitrm.h"

using nQORPXITRM_4_0_1::cTriggerRouterWrapper;
using nQorTest::tSimRoute;
using nQorTest::tSimRouter;

namespace {

class cTriggerRouterWrapperTest : public nQorTest::tTestRootFixture {
protected:
    // Tells which source file recorded a status, so a test can tell the binding's own errors from
    // those set elsewhere.
    std::string fileOf(const tStatus& a_Status) const
    {
        return nQorTest::fieldText(a_Status.file, sizeof(a_Status.file));
    }
};

} // namespace

TEST(cTriggerRouterWrapper, DriverPathIsInTheDriversFolder)
{
    // The name goes in without its extension. The result is the same path tSimRouter loads from,
    // which is what makes the test and the wrapper share one module instance and so one call log.
    EXPECT_EQ(cTriggerRouterWrapper::DriverPath("qorsimrouter"), "c:\\qor-rt\\system\\PXI\\drivers\\qorsimrouter.dll");
}

TEST_F(cTriggerRouterWrapperTest, InitializesAtConstructionAndFinalizesAtDestruction)
{
    // Must come before the wrapper: its constructor puts the driver file in place, loads it and
    // resets it, so the log starts empty. Its own load also keeps the log readable after the
    // wrapper is gone.
    tSimRouter l_Sim(m_Root);
    ASSERT_TRUE(l_Sim.usable());
    {
        // The inner scope ends the wrapper's life while l_Sim still holds the module, so the
        // Finalize entry can be read below.
        tStatus l_Status;
        cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouter, l_Status);
        EXPECT_STATUS_OK(l_Status);
        EXPECT_TRUE(l_Wrapper.IsLoaded());
        EXPECT_TRUE(l_Wrapper.HasCloseChassis());
        EXPECT_EQ(l_Sim.calls(), std::vector<std::string>({"ChassisRoute_Initialize()=0"}));
    }
    EXPECT_EQ(l_Sim.calls(), std::vector<std::string>({"ChassisRoute_Initialize()=0", "ChassisRoute_Finalize()"}));
}

TEST_F(cTriggerRouterWrapperTest, PassesEveryArgumentToTheDriver)
{
    tSimRouter l_Sim(m_Root);
    tStatus l_Status;
    cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouter, l_Status);
    uint32_t l_Handle = 0;
    l_Wrapper.OpenChassis("Qor##PXIe-9##1", &l_Handle, l_Status);
    EXPECT_EQ(l_Handle, 256u);
    l_Wrapper.SetRoute(l_Handle, 1, 3, 2, 4, 1, l_Status);
    l_Wrapper.SetRoute(l_Handle, 2, 5, 1, 6, 0, l_Status);
    EXPECT_EQ(l_Sim.connections("Qor##PXIe-9##1"),
              std::vector<tSimRoute>({tSimRoute{1, 3, 2, 4, 1}, tSimRoute{2, 5, 1, 6, 0}}));
    // Removes only the first of the two routes. The one from (2,5) to (1,6) is left for
    // ClearAllRoutes, after which the chassis holds none.
    l_Wrapper.ClearRoute(l_Handle, 1, 3, 2, 4, l_Status);
    l_Wrapper.NotifyPowerResumeEvent(l_Handle, l_Status);
    l_Wrapper.ClearAllRoutes(l_Handle, l_Status);
    l_Wrapper.CloseChassis(l_Handle);
    // One status runs through all the calls, and a call that finds an error in it is skipped. An
    // OK here therefore covers each of them; CloseChassis takes no status and is checked through
    // the handle count.
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Sim.connections("Qor##PXIe-9##1").empty());
    EXPECT_EQ(l_Sim.openHandleCount(), 0u);
    // Starts at position 1 to leave out the Initialize entry that the construction logged at
    // position 0.
    EXPECT_EQ(l_Sim.callsFrom(1), std::vector<std::string>({
                                      "ChassisRoute_OpenChassis(Qor##PXIe-9##1,256)=0",
                                      "ChassisRoute_SetRoute(256,1,3,2,4,1)=0",
                                      "ChassisRoute_SetRoute(256,2,5,1,6,0)=0",
                                      "ChassisRoute_ClearRoute(256,1,3,2,4)=0",
                                      "ChassisRoute_NotifyPowerResumeEvent(256)=0",
                                      "ChassisRoute_ClearAllRoutes(256)=0",
                                      "ChassisRoute_CloseChassis(256)",
                                  }));
}

TEST_F(cTriggerRouterWrapperTest, RecordsDriverErrorsWithItsOwnFile)
{
    tSimRouter l_Sim(m_Root);
    tStatus l_Status;
    cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouter, l_Status);
    uint32_t l_Handle = 0;
    l_Wrapper.OpenChassis("chassis", &l_Handle, l_Status);
    // Set only after the chassis is open, so the failure belongs to SetRoute alone. The negative
    // code must arrive in the status unchanged.
    l_Sim.setResult(nQorTest::kRouteSet, -4711);
    l_Wrapper.SetRoute(l_Handle, 1, 0, 2, 0, 0, l_Status);
    EXPECT_STATUS_CODE(l_Status, -4711);
    EXPECT_EQ(fileOf(l_Status), "triggerrouterwrapper/cTriggerRouterWrapper.cpp");
    EXPECT_EQ(nQorTest::fieldText(l_Status.component, sizeof(l_Status.component)), "qorpxitrm");
    // A call made to fail leaves no route in the simulated hardware.
    EXPECT_TRUE(l_Sim.connections("chassis").empty());
}

TEST_F(cTriggerRouterWrapperTest, KeepsDriverWarningsAndGoesOn)
{
    tSimRouter l_Sim(m_Root);
    // Has to precede the wrapper, whose constructor is what calls Initialize. A positive code is a
    // warning, so construction goes on and the wrapper stays usable.
    l_Sim.setResult(nQorTest::kRouteInitialize, 12);
    tStatus l_Status;
    cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouter, l_Status);
    EXPECT_STATUS_CODE(l_Status, 12);
    uint32_t l_Handle = 0;
    l_Wrapper.OpenChassis("chassis", &l_Handle, l_Status);
    l_Sim.setResult(nQorTest::kRouteSet, 3);
    l_Wrapper.SetRoute(l_Handle, 1, 2, 2, 2, 0, l_Status);
    // The first warning wins: the status still holds 12 although SetRoute returned 3, and the
    // route was made all the same.
    EXPECT_STATUS_CODE(l_Status, 12);
    EXPECT_EQ(l_Sim.connections("chassis"), std::vector<tSimRoute>({tSimRoute{1, 2, 2, 2, 0}}));

    // A fresh status makes the 3 visible, which the earlier 12 had hidden.
    tStatus l_Fresh;
    l_Wrapper.SetRoute(l_Handle, 1, 4, 2, 4, 0, l_Fresh);
    EXPECT_STATUS_CODE(l_Fresh, 3);
    EXPECT_EQ(l_Sim.connections("chassis").size(), 2u);
}

TEST_F(cTriggerRouterWrapperTest, FailingInitializeFailsTheConstruction)
{
    tSimRouter l_Sim(m_Root);
    l_Sim.setResult(nQorTest::kRouteInitialize, -99);
    tStatus l_Status;
    cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouter, l_Status);
    EXPECT_STATUS_CODE(l_Status, -99);
}

TEST_F(cTriggerRouterWrapperTest, CallWithStatusInErrorReachesNoEntryPoint)
{
    tSimRouter l_Sim(m_Root);
    tStatus l_Status;
    cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouter, l_Status);
    // Baseline for the end of the test; it already counts the Initialize from the construction.
    const size_t l_Before = l_Sim.calls().size();
    tStatus l_Failed;
    QOR_SET_STATUS(l_Failed, -17);
    // A value other than 0, so that any write to the handle by the skipped OpenChassis would show.
    uint32_t l_Handle = 77;
    l_Wrapper.OpenChassis("chassis", &l_Handle, l_Failed);
    l_Wrapper.SetRoute(1, 1, 1, 2, 1, 0, l_Failed);
    l_Wrapper.ClearRoute(1, 1, 1, 2, 1, l_Failed);
    l_Wrapper.ClearAllRoutes(1, l_Failed);
    l_Wrapper.NotifyPowerResumeEvent(1, l_Failed);
    EXPECT_STATUS_CODE(l_Failed, -17);
    EXPECT_EQ(l_Handle, 77u);
    EXPECT_EQ(l_Sim.calls().size(), l_Before);

    tStatus l_InError;
    // The same rule holds for the constructor: with an error already in the status it neither
    // loads the library nor calls Initialize, so the count stays at the 1 left by l_Wrapper.
    QOR_SET_STATUS(l_InError, kPXISA_ErrorLineAlreadyReserved);
    cTriggerRouterWrapper l_NotBuilt(nQorTest::kSimRouter, l_InError);
    EXPECT_FALSE(l_NotBuilt.IsLoaded());
    EXPECT_EQ(l_Sim.callCount(nQorTest::kRouteInitialize), 1u);
}

// A library that cannot be loaded leaves the loader's code in the
// construction's status; afterwards the wrapper has no entry points, and
// every call answers as on a missing entry point.
TEST_F(cTriggerRouterWrapperTest, UnloadableLibraryGivesTheLoadersCodeThenMissingEntryPoints)
{
    struct tCase {
        const char* m_pDriver;
        const char* m_pContent;  // the file at the driver's name; null: none
        bool m_Folder;           // a folder at the driver's name instead
    };
    // Three ways for a load to fail: no file at all, a file that starts like a library but is
    // text, and a folder bearing the library's name. All three must give the same code.
    const tCase l_Cases[] = {
        {"qorabsentrouter", nullptr, false},
        {"qortextrouter", "MZ this is text, not a library\n", false},
        {"qorfolderrouter", nullptr, true},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_pDriver);
        const std::string l_Relative = std::string("qor-rt/system/PXI/drivers/") + l_Case.m_pDriver + ".dll";
        if (l_Case.m_pContent != nullptr) {
            m_Root.writeFile(l_Relative, l_Case.m_pContent);
        } else if (l_Case.m_Folder) {
            m_Root.makeFolder(l_Relative);
        }
        tStatus l_Status;
        cTriggerRouterWrapper l_Wrapper(l_Case.m_pDriver, l_Status);
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
        EXPECT_FALSE(l_Wrapper.IsLoaded());
        EXPECT_FALSE(l_Wrapper.HasCloseChassis());

        uint32_t l_Handle = 0;
        // Each call gets a status of its own. With a shared one, the error from OpenChassis would
        // make the later calls return early and their checks would prove nothing.
        tStatus l_Open;
        l_Wrapper.OpenChassis("chassis", &l_Handle, l_Open);
        tStatus l_Route;
        l_Wrapper.SetRoute(1, 1, 1, 2, 1, 0, l_Route);
        tStatus l_Clear;
        l_Wrapper.ClearRoute(1, 1, 1, 2, 1, l_Clear);
        tStatus l_ClearAll;
        l_Wrapper.ClearAllRoutes(1, l_ClearAll);
        tStatus l_Resume;
        l_Wrapper.NotifyPowerResumeEvent(1, l_Resume);
        for (const tStatus* l_pCall : {&l_Open, &l_Route, &l_Clear, &l_ClearAll, &l_Resume}) {
            EXPECT_STATUS_CODE(*l_pCall, kQorPxiTrm_ErrorRouterEntryPointMissing);
            EXPECT_EQ(fileOf(*l_pCall), "triggerrouterwrapper/cTriggerRouterWrapper.cpp");
        }
        EXPECT_EQ(l_Handle, 0u);
        l_Wrapper.CloseChassis(l_Handle); // nothing bound: nothing happens
    }
}

TEST_F(cTriggerRouterWrapperTest, DriverWithoutPowerResumeRoutesAndAnswersMissingEntryPoint)
{
    // The simulator and the wrapper must be given the same driver name; otherwise the test would
    // watch a different module from the one the wrapper calls.
    tSimRouter l_Sim(m_Root, nQorTest::kSimRouterWithoutPowerResume);
    tStatus l_Status;
    cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouterWithoutPowerResume, l_Status);
    EXPECT_STATUS_OK(l_Status);
    uint32_t l_Handle = 0;
    l_Wrapper.OpenChassis("chassis", &l_Handle, l_Status);
    l_Wrapper.SetRoute(l_Handle, 1, 1, 2, 1, 0, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(l_Sim.connections("chassis").size(), 1u);
    // The missing entry point is reported only when it is called: construction, opening and
    // routing all passed with an OK status before this.
    l_Wrapper.NotifyPowerResumeEvent(l_Handle, l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorRouterEntryPointMissing);
    EXPECT_EQ(fileOf(l_Status), "triggerrouterwrapper/cTriggerRouterWrapper.cpp");
}

TEST_F(cTriggerRouterWrapperTest, MissingEntryPointReplacesAWarning)
{
    tSimRouter l_Sim(m_Root, nQorTest::kSimRouterWithoutPowerResume);
    tStatus l_Status;
    cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouterWithoutPowerResume, l_Status);
    tStatus l_Warned;
    // Starts from a warning, 8. A later warning would leave it in place, but an error has to
    // overwrite it.
    QOR_SET_STATUS(l_Warned, 8);
    l_Wrapper.NotifyPowerResumeEvent(1, l_Warned);
    EXPECT_STATUS_CODE(l_Warned, kQorPxiTrm_ErrorRouterEntryPointMissing);
}

TEST_F(cTriggerRouterWrapperTest, DriverWithoutInitializeIsAMissingEntryPoint)
{
    tSimRouter l_Sim(m_Root, nQorTest::kSimRouterWithoutInitialize);
    tStatus l_Status;
    cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouterWithoutInitialize, l_Status);
    // Initialize is needed during construction, so its absence shows up at once, yet the library
    // stays loaded.
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorRouterEntryPointMissing);
    EXPECT_TRUE(l_Wrapper.IsLoaded());
    // The other entry points are bound all the same.
    tStatus l_Call;
    // Uses l_Call because l_Status is already in error and would keep OpenChassis from reaching
    // the driver.
    uint32_t l_Handle = 0;
    l_Wrapper.OpenChassis("chassis", &l_Handle, l_Call);
    EXPECT_STATUS_OK(l_Call);
    EXPECT_EQ(l_Handle, 256u);
}

TEST_F(cTriggerRouterWrapperTest, RefusesDriverNamesOutsideTheDriversFolder)
{
    // A loadable driver sits right where each refused name would lead.
    nQorTest::installSimRouter(m_Root, nQorTest::kSimRouter, "qor-rt/system/PXI/qorsimrouter.dll");
    nQorTest::installSimRouter(m_Root, nQorTest::kSimRouter, "qor-rt/system/PXI/drivers/sub/qorsimrouter.dll");
    nQorTest::installSimRouter(m_Root, nQorTest::kSimRouter, "qorsimrouter.dll");
    // For example, "../qorsimrouter" leads from the drivers folder to system/PXI/qorsimrouter.dll,
    // "sub/qorsimrouter" to the copy in drivers/sub, and "c:\\qorsimrouter" to the copy at the
    // root.
    const char* const l_Names[] = {
        "../qorsimrouter", "..\\qorsimrouter", "sub/qorsimrouter", "sub\\qorsimrouter",
        "c:qorsimrouter",  "/qorsimrouter",    "\\qorsimrouter",   "..",
        "c:\\qorsimrouter",
    };
    for (const char* l_pName : l_Names) {
        SCOPED_TRACE(l_pName);
        tStatus l_Status;
        cTriggerRouterWrapper l_Wrapper(l_pName, l_Status);
        // A failed load gives this same code, so the code alone does not prove a refusal. The
        // loadable copies installed above do: without them the names would fail merely for want of
        // a file.
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
        EXPECT_FALSE(l_Wrapper.IsLoaded());
    }
    // The same driver under its plain name loads.
    tSimRouter l_Sim(m_Root);
    // Counter-check that the refusals come from the names and not from an unusable driver file.
    tStatus l_Status;
    cTriggerRouterWrapper l_Wrapper(nQorTest::kSimRouter, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Wrapper.IsLoaded());
}

TEST(cTriggerRouterWrapper, PlainDriverNames)
{
    struct tCase {
        const char* m_Name;
        bool m_Plain;
    };
    // Dots inside a name are allowed, as in "qor.router" and "a..b"; ".." on its own, the empty
    // name, and names with a slash, backslash or colon are not.
    const tCase l_Cases[] = {
        {"qorsimrouter", true}, {"qor.router", true},   {"a..b", true},      {"", false},
        {"..", false},          {"a/b", false},         {"a\\b", false},     {"c:x", false},
        {"../x", false},        {"..\\x", false},       {"x/..", false},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        EXPECT_EQ(cTriggerRouterWrapper::IsPlainDriverName(l_Case.m_Name), l_Case.m_Plain);
    }
}
