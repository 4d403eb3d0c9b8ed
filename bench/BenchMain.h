#pragma once
// main() of a benchmark program: the benchmark library's own options (--help lists them),
// --version, and exit 2 for an option neither knows, as every Nightmark program does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string_view>

inline int RunBenchmarks(const char* name, int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--version") {
            std::printf("%s %s\n", name, NM_VERSION);
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
