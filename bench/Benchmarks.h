// The benchmark groups, registered in the order of the printed table.
// Benchmarks.
#ifndef QORPXITRM_BENCH_BENCHMARKS_H
#define QORPXITRM_BENCH_BENCHMARKS_H

#include <cstdint>
#include <ostream>

namespace nQorBench {

// Requests through a handle that is not persistent (RequestBench.cpp).
void registerRequestBenchmarks();
// The same requests through a persistent handle (PersistentBench.cpp).
void registerPersistentBenchmarks();
// Service initialisation and finalisation (ServiceBench.cpp).
void registerServiceBenchmarks();
// The PXI query library's calls of one start and stop and of its floor at
// the table's largest size, printed after the table (ServiceBench.cpp).
void printStartQueryCalls(std::ostream& a_Out);
// INI loading and detail appends, growing with their input (GrowthBench.cpp).
void registerGrowthBenchmarks();
// Concurrent clients on one chassis and on four, run and printed after the
// table (ConcurrencyBench.cpp); returns the number of targets missed.
uint32_t printConcurrencyTable(std::ostream& a_Out);

} // namespace nQorBench

#endif // QORPXITRM_BENCH_BENCHMARKS_H
