// The service on a benchmark's simulated controller. Benchmarks.
#include "bench/tRunningService.h"

#include <stdexcept>

#include "qorpxitrm.h"

namespace nQorBench {

// Ties the service's lifetime to a simulated system: the disk is built first, then the service is
// initialised on it, and destruction goes the other way. Failures are kept as text, not thrown, so
// a benchmark creates the object, passes error() to mayRun and returns if that is false. Without a
// disk m_pSystem stays null, so system() may be used only after that check.
tRunningService::tRunningService(uint32_t a_DescriptionFiles, const std::string& a_StoredSettings,
                                 uint32_t a_Chassis)
    : m_pSystem(nullptr), m_Initialized(false)
{
    try {
        m_pSystem = new tBenchSystem(a_DescriptionFiles, a_StoredSettings, a_Chassis);
    } catch (const std::exception& l_Error) {
        m_Error = l_Error.what();
        return;
    }
    const int32_t l_Code = QORPXI_ChassisTrig_InitializeService();
    m_Initialized = true;
    expect(l_Code, "QORPXI_ChassisTrig_InitializeService");
}

tRunningService::~tRunningService()
{
    // The service must be finalised while its disk and environment still exist, because deleting
    // the system removes both.
    if (m_Initialized) {
        QORPXI_ChassisTrig_FinalizeService();
    }
    delete m_pSystem;
}

uint32_t tRunningService::open(const char* a_Label, uint32_t a_Options, uint32_t a_Chassis)
{
    uint32_t l_Handle = 0;
    if (!expect(QORPXI_ChassisTrig_OpenChassis(ownChassisKey(a_Chassis).c_str(), a_Label, &l_Handle, a_Options),
                "QORPXI_ChassisTrig_OpenChassis")) {
        return 0;
    }
    return l_Handle;
}

bool tRunningService::expect(int32_t a_Code, const char* a_What)
{
    // Only the first failure is kept, since later ones often follow from it. Positive codes count
    // as failures too.
    if (a_Code != 0 && m_Error.empty()) {
        m_Error = std::string(a_What) + " returned " + std::to_string(a_Code);
    }
    return a_Code == 0;
}

bool mayRun(benchmark::State& a_State, const std::string& a_Error)
{
    if (a_Error.empty()) {
        return true;
    }
    a_State.SkipWithError(a_Error.c_str());
    return false;
}

benchmark::internal::Benchmark* addBenchmark(const std::string& a_Name, void (*a_Function)(benchmark::State&))
{
    return benchmark::RegisterBenchmark(a_Name.c_str(), a_Function)->Unit(benchmark::kNanosecond);
}

} // namespace nQorBench
