#pragma once

#include "bench/tools/record_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltro::datagen {

enum class Command { Help, Link, Dedup, Names };

// Everything one run of veltro_datagen does, as given on its command line.
struct Options {
    Command command = Command::Help;
    uint64_t seed = 1;
    uint32_t records = 0;  // file 1, or the deduplication file
    uint32_t records2 = 0; // file 2 (0 on the command line: as many as file 1)
    double overlap = 0.5;  // share of file-2 records that are second records of file-1 persons
    double dupShare = 0.2; // share of records in a deduplication file that repeat a person
    double changes = 1.0;  // scale of the change rates of second records
    FileFormat format;
    std::string file1, file2, file, pairs, layout, outDir;
    bool quiet = false;
};

inline constexpr uint32_t kMaxRecords = 50'000'000;

// Parses the arguments after the program name. On an error returns nothing and sets `error` to a line
// that names the argument and what was expected.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The text of --help.
std::string HelpText();

} // namespace veltro::datagen
