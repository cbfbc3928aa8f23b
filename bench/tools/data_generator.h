#pragma once

#include "bench/tools/datagen_options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltro::datagen {

// What a generation wrote.
struct GenerationResult {
    uint64_t records = 0;   // data records written, over all data files
    uint64_t truePairs = 0; // pairs of records of the same person
};

// The three commands. Each writes its files whole or not at all and returns false with `error` set
// (naming the file) when one cannot be written; files written before the failure are kept.
bool GenerateLink(const Options& options, GenerationResult& result, std::string& error);
bool GenerateDedup(const Options& options, GenerationResult& result, std::string& error);
bool WriteNameTables(const std::string& dir, std::string& error);

// The tables of WriteNameTables, by file name, in the order written.
struct NameTable {
    const char* fileName;
    std::string text;
};
std::vector<NameTable> NameTableTexts();

} // namespace veltro::datagen
