// The benchmark program: sets up the process, runs every benchmark with its
// floor in one run (repetitions interleaved at random, so that drift of the
// machine falls on both alike) and prints one table. Google Benchmark's own
// flags are accepted and override the defaults. Benchmarks.
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Benchmarks.h"
#include "bench/tBenchSystem.h"
#include "bench/tBenchTable.h"

int main(int a_Count, char** a_ppArguments)
{
    // Defaults first: a flag given on the command line comes later and wins.
    // The concurrency table and the query calls of a start run unless a
    // filter leaves them out.
    bool l_Concurrency = true;
    bool l_StartCalls = true;
    for (int l_Index = 1; l_Index < a_Count; ++l_Index) {
        const std::string l_Argument = a_ppArguments[l_Index];
        if (l_Argument.rfind("--benchmark_filter=", 0) == 0) {
            l_Concurrency = l_Argument.find("concurren") != std::string::npos;
            l_StartCalls = l_Argument.find("service") != std::string::npos;
        }
    }
    std::vector<std::string> l_Texts = {a_Count > 0 ? a_ppArguments[0] : "qorpxitrm_bench",
                                        "--benchmark_repetitions=5",
                                        "--benchmark_enable_random_interleaving=true",
                                        "--benchmark_min_time=0.2"};
    for (int l_Index = 1; l_Index < a_Count; ++l_Index) {
        l_Texts.push_back(a_ppArguments[l_Index]);
    }
    std::vector<char*> l_Arguments;
    for (std::string& l_Text : l_Texts) {
        l_Arguments.push_back(&l_Text[0]);
    }
    l_Arguments.push_back(nullptr);
    int l_ArgumentCount = static_cast<int>(l_Texts.size());
    benchmark::Initialize(&l_ArgumentCount, l_Arguments.data());
    if (benchmark::ReportUnrecognizedArguments(l_ArgumentCount, l_Arguments.data())) {
        return 2;
    }

    std::string l_Error;
    if (!nQorBench::prepareProcess(l_Error)) {
        std::cerr << "qorpxitrm_bench: " << l_Error << "\n";
        return 1;
    }
    // glibc's locks skip their atomic instructions until a process starts
    // its first thread; a host service has many, so the library and the
    // floors are measured as they run there.
    std::thread([] {}).join();
    nQorBench::registerRequestBenchmarks();
    nQorBench::registerPersistentBenchmarks();
    nQorBench::registerServiceBenchmarks();
    nQorBench::registerGrowthBenchmarks();

    nQorBench::tCollectingReporter l_Reporter;
    benchmark::RunSpecifiedBenchmarks(&l_Reporter);
    nQorBench::printTable(l_Reporter, std::cout);
    if (l_StartCalls) {
        nQorBench::printStartQueryCalls(std::cout);
    }
    if (l_Concurrency) {
        nQorBench::printConcurrencyTable(std::cout);
    }
    benchmark::Shutdown();
    return 0;
}
