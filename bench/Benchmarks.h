// The benchmark groups, registered in the order of the printed table.
// Benchmarks.
#ifndef QORPXITRM_BENCH_BENCHMARKS_H
#define QORPXITRM_BENCH_BENCHMARKS_H

namespace nQorBench {

// Requests through a handle that is not persistent (RequestBench.cpp).
void registerRequestBenchmarks();
// The same requests through a persistent handle (PersistentBench.cpp).
void registerPersistentBenchmarks();
// Service initialisation and finalisation (ServiceBench.cpp).
void registerServiceBenchmarks();
// INI loading and detail appends, growing with their input (GrowthBench.cpp).
void registerGrowthBenchmarks();

} // namespace nQorBench

#endif // QORPXITRM_BENCH_BENCHMARKS_H
