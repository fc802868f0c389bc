#pragma once

// The main() of the benchmark programs: unless told otherwise on the command line, every
// benchmark is repeated and the repetitions of all of them run in a shuffled order, so
// the two sides of a comparison share the machine's state and one run reproduces their
// ratio (read the _median rows).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace bench {
inline int runInterleaved(int argc, char **argv, int repetitions)
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> extra;
    bool repeatGiven = false, orderGiven = false;
    for (int i = 1; i < argc; ++i) {
        repeatGiven = repeatGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        orderGiven = orderGiven || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    }
    if (!repeatGiven)
        extra.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
    if (!orderGiven)
        extra.push_back("--benchmark_enable_random_interleaving=true");
    std::vector<char *> args(argv, argv + argc);
    for (std::string &e : extra)
        args.push_back(e.data());
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The process's peak resident memory so far, in MiB.
inline double peakRssMiB(int who = RUSAGE_SELF)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_maxrss) / 1024.0;   // kilobytes on Linux
}
} // namespace bench
