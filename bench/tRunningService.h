// The service initialised on a benchmark's simulated controller, and the
// helpers the benchmarks share. Benchmarks.
#ifndef QORPXITRM_BENCH_TRUNNINGSERVICE_H
#define QORPXITRM_BENCH_TRUNNINGSERVICE_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/tBenchSystem.h"

namespace nQorBench {

// Builds the disk, initialises the service on it and finalises it at the
// end. ok() is false (with the reason in error()) when either failed.
class tRunningService {
public:
    explicit tRunningService(uint32_t a_DescriptionFiles, const std::string& a_StoredSettings = std::string(),
                             uint32_t a_Chassis = 1);
    ~tRunningService();
    tRunningService(const tRunningService&) = delete;
    tRunningService& operator=(const tRunningService&) = delete;

    bool ok() const { return m_Error.empty(); }
    const std::string& error() const { return m_Error; }
    tBenchSystem& system() { return *m_pSystem; }

    // Opens the chassis (own chassis a_Chassis of the system) by key; 0 (and
    // the reason in error()) on failure.
    uint32_t open(const char* a_Label, uint32_t a_Options, uint32_t a_Chassis = 0);
    // Records a failure unless a_Code is 0; returns whether it was 0.
    bool expect(int32_t a_Code, const char* a_What);

private:
    tBenchSystem* m_pSystem;
    bool m_Initialized;
    std::string m_Error;
};

// Stops the benchmark with a_Error when it is not empty; returns whether it
// may go on.
bool mayRun(benchmark::State& a_State, const std::string& a_Error);

// Registers a_Function as the benchmark a_Name (time in nanoseconds).
benchmark::internal::Benchmark* addBenchmark(const std::string& a_Name, void (*a_Function)(benchmark::State&));

} // namespace nQorBench

#endif // QORPXITRM_BENCH_TRUNNINGSERVICE_H
