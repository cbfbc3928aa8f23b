// veltro_datagen: writes seeded synthetic registry files for the benchmarks, the tests and the sample
// set. See HelpText() for the command line.
#include "bench/tools/data_generator.h"
#include "bench/tools/datagen_options.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Errors go to stderr and leave with status 2 for bad arguments or 1 for a failed write, so stdout
// carries only the help text and the summary.
int main(int argc, char** argv) {
    using namespace veltro::datagen;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "veltro_datagen: %s\nRun veltro_datagen --help for the options.\n",
                     error.c_str());
        return 2;
    }
    // The clock starts after parsing, so the reported rate covers the generation and its file
    // writing only.
    const auto start = std::chrono::steady_clock::now();
    GenerationResult result;
    bool ok = true;
    switch (options->command) {
    case Command::Help:
        // Help returns from inside the switch and so skips the summary, which would show zero
        // records.
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    case Command::Link:
        ok = GenerateLink(*options, result, error);
        break;
    case Command::Dedup:
        ok = GenerateDedup(*options, result, error);
        break;
    case Command::Names:
        ok = WriteNameTables(options->outDir, error);
        break;
    }
    if (!ok) {
        std::fprintf(stderr, "veltro_datagen: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // WriteNameTables gets no result to fill, so the names command has no counts to report. The
    // rate below falls back to 0 when the clock shows no elapsed time.
    if (!options->quiet && options->command != Command::Names) {
        std::printf("%llu records and %llu true pairs in %.2f s (%.0f records/s)\n",
                    static_cast<unsigned long long>(result.records),
                    static_cast<unsigned long long>(result.truePairs), seconds,
                    seconds > 0 ? static_cast<double>(result.records) / seconds : 0.0);
    }
    return 0;
}
