// The library's allocation operators serve the library alone: a host
// program with the stand-in executive in its process loads the library at
// run time and calls its exports. The library's blocks come from the
// executive's services; the host's own operator new never reaches them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qorpxitrm.h"
#include "qordynlib/qordynlib.h"
#include "sim/ph_exec/phExecControl.h"
#include "support/tStatusAssert.h"
#include "support/tTestRoot.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Under the sanitizers the library also depends on the sanitizer runtime's
// shared C++ runtime, whose static blocks outlive the library's unloading;
// they are not the library's. The leak checker ignores what is allocated
// while the library is loaded here; the count of outstanding executive
// blocks below still proves that the library returns everything it took.
struct tIgnoreLeaksWhileLoaded {
#if defined(__SANITIZE_ADDRESS__)
    tIgnoreLeaksWhileLoaded() { __lsan_disable(); }
    ~tIgnoreLeaksWhileLoaded() { __lsan_enable(); }
#endif
};

#if defined(_WIN32)
const char kLibraryName[] = "qorpxitrm.dll";
#else
const char kLibraryName[] = "libqorpxitrm.so";
#endif

typedef int32_t(QORPXITRM_CALL* tOpenChassis)(uint32_t, const char*, uint32_t*);
typedef void(QORPXITRM_CALL* tCloseChassis)(uint32_t);
typedef int32_t(QORPXITRM_CALL* tSetReservation)(uint32_t, int32_t, int32_t, int32_t);
typedef int32_t(QORPXITRM_CALL* tSetReservationMultiple)(uint32_t, int32_t, const int32_t*, const int32_t*,
                                                         int32_t*);
typedef int32_t(QORPXITRM_CALL* tSetRoute)(uint32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t(QORPXITRM_CALL* tClearRoute)(uint32_t, int32_t, int32_t);
typedef int32_t(QORPXITRM_CALL* tGetLineInformation)(uint32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*,
                                                     char*);
typedef int32_t(QORPXITRM_CALL* tClearAll)(uint32_t);
typedef int32_t(QORPXITRM_CALL* tOpenByKey)(const char*, const char*, uint32_t*, uint32_t);
typedef int32_t(QORPXITRM_CALL* tSetRouteMode)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t(QORPXITRM_CALL* tClearRouteFrom)(uint32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t(QORPXITRM_CALL* tServiceCall)(void);
typedef void(QORPXITRM_CALL* tServiceNotice)(void);

// Keeps a host block from being optimised away.
void* volatile s_pHostBlock = nullptr;

struct tExecutive {
    qordynlib::tModule m_Module = nullptr;
    tPhExecCallCount m_CallCount = nullptr;
    tPhExecOutstanding m_Outstanding = nullptr;
    tPhExecViolations m_Violations = nullptr;
};

class tGlobalAllocatorFixture : public nQorTest::tTestRootFixture {
protected:
    void SetUp() override
    {
        tJsonStatus l_Status;
        m_Executive.m_Module = qordynlib::load("ph_exec.exe", l_Status);
        m_Executive.m_CallCount =
            qordynlib::symbolAs<tPhExecCallCount>(m_Executive.m_Module, PHEXEC_CALL_COUNT, l_Status);
        m_Executive.m_Outstanding =
            qordynlib::symbolAs<tPhExecOutstanding>(m_Executive.m_Module, PHEXEC_OUTSTANDING, l_Status);
        m_Executive.m_Violations =
            qordynlib::symbolAs<tPhExecViolations>(m_Executive.m_Module, PHEXEC_VIOLATIONS, l_Status);
        ASSERT_STATUS_OK(l_Status);
    }
    void TearDown() override { qordynlib::unload(m_Executive.m_Module); }

    // The host's own allocator: a block through the host's operator new
    // and back; the executive must see nothing of it.
    void expectHostAllocatorUntouched()
    {
        const uint32_t l_Allocations = m_Executive.m_CallCount(20);
        const uint32_t l_Releases = m_Executive.m_CallCount(21);
        s_pHostBlock = new std::string(300, 'h');
        delete static_cast<std::string*>(s_pHostBlock);
        s_pHostBlock = new char[64];
        delete[] static_cast<char*>(s_pHostBlock);
        EXPECT_EQ(l_Allocations, m_Executive.m_CallCount(20)) << "the host's operator new was replaced";
        EXPECT_EQ(l_Releases, m_Executive.m_CallCount(21)) << "the host's operator delete was replaced";
    }

    tExecutive m_Executive;
};

template <class tFunction>
tFunction exported(qordynlib::tModule a_Library, const char* a_Name)
{
    tJsonStatus l_Status;
    tFunction l_Function = qordynlib::symbolAs<tFunction>(a_Library, a_Name, l_Status);
    EXPECT_STATUS_OK(l_Status) << a_Name;
    return l_Function;
}

} // namespace

TEST_F(tGlobalAllocatorFixture, LibraryAllocatesThroughTheExecutiveAndTheHostDoesNot)
{
    const uint32_t l_OutstandingBefore = m_Executive.m_Outstanding();
    const uint32_t l_AllocationsBefore = m_Executive.m_CallCount(20);
    expectHostAllocatorUntouched();

    tIgnoreLeaksWhileLoaded l_IgnoreLeaks;
    (void)l_IgnoreLeaks;
    tJsonStatus l_Status;
    qordynlib::tModule l_Library = qordynlib::load(kLibraryName, l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_NE(nullptr, l_Library);
    const uint32_t l_AllocationsAtLoad = m_Executive.m_CallCount(20);
    EXPECT_GT(l_AllocationsAtLoad, l_AllocationsBefore) << "the service lock comes from the executive";
    EXPECT_EQ(m_Executive.m_CallCount(20), m_Executive.m_CallCount(10)) << "every library block is prepared";
    expectHostAllocatorUntouched();

    // Every export before initialisation.
    uint32_t l_Handle = 0;
    int32_t l_State = 0;
    int32_t l_SourceBus = 0;
    int32_t l_SourceLine = 0;
    int32_t l_Failed = -1;
    const int32_t l_Buses[] = {0};
    const int32_t l_Lines[] = {1};
    char l_Label[256] = {};
    exported<tOpenChassis>(l_Library, "PXISA_ChassisTrig_OpenChassis")(1, "host", &l_Handle);
    exported<tCloseChassis>(l_Library, "PXISA_ChassisTrig_CloseChassis")(1);
    exported<tSetReservation>(l_Library, "PXISA_ChassisTrig_SetReservation")(1, 0, 0, 1);
    exported<tSetReservationMultiple>(l_Library, "PXISA_ChassisTrig_SetReservationMultiple")(1, 1, l_Buses, l_Lines,
                                                                                             &l_Failed);
    exported<tSetRoute>(l_Library, "PXISA_ChassisTrig_SetRoute")(1, 0, 0, 1, 0);
    exported<tClearRoute>(l_Library, "PXISA_ChassisTrig_ClearRoute")(1, 1, 0);
    exported<tGetLineInformation>(l_Library, "PXISA_ChassisTrig_GetLineInformation")(
        1, 0, 0, &l_State, &l_SourceBus, &l_SourceLine, l_Label);
    exported<tClearAll>(l_Library, "PXISA_ChassisTrig_ClearAllRoutesAndReservations")(1);
    exported<tOpenByKey>(l_Library, "QORPXI_ChassisTrig_OpenChassis")("PXIeChassis(1)", "host", &l_Handle, 1);
    exported<tSetRouteMode>(l_Library, "QORPXI_ChassisTrig_SetRoute")(1, 0, 0, 1, 0, 0);
    exported<tClearRouteFrom>(l_Library, "QORPXI_ChassisTrig_ClearRoute")(1, 0, 0, 1, 0);
    EXPECT_EQ(0, exported<tServiceCall>(l_Library, "QORPXI_ChassisTrig_StartService")());
    exported<tServiceNotice>(l_Library, "QORPXI_ChassisTrig_StopService")();
    expectHostAllocatorUntouched();

    // Initialisation builds the manager (or fails on the way, which is as
    // good here): either way the library allocates.
    const uint32_t l_AllocationsBeforeInit = m_Executive.m_CallCount(20);
    exported<tServiceCall>(l_Library, "QORPXI_ChassisTrig_InitializeService")();
    EXPECT_GT(m_Executive.m_CallCount(20), l_AllocationsBeforeInit);
    expectHostAllocatorUntouched();
    exported<tServiceNotice>(l_Library, "QORPXI_ChassisTrig_FinalizeService")();

    // The library's blocks went back to the executive, in its protocol:
    // every prepared block was unprepared (14) before its release (21).
    qordynlib::unload(l_Library);
    EXPECT_EQ(0u, m_Executive.m_Violations());
    EXPECT_EQ(m_Executive.m_CallCount(14), m_Executive.m_CallCount(21));
    EXPECT_EQ(l_OutstandingBefore, m_Executive.m_Outstanding()) << "library blocks left behind after unloading";
    expectHostAllocatorUntouched();
}
