#pragma once

#include "frontend/writers/export_review.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The deduplicated records file and the pairs file of a deduplication: the true-match pairs only, after
// the Set IDs are computed again; TAB between values, CR LF after each line.
namespace veltro::exports {

// Computes the Set IDs (computeset), writes the records file (every record of a true pair once, by Set
// ID, with the highest score of its set) and the pairs file (both record lines of every true pair, by Set
// ID), and leaves the review sorted by Set ID. An empty path skips that file; two paths naming one file
// are refused before anything changes.
ExportOutcome dupFinal(ExportReview& review, const std::string& recordsPath, const std::string& pairsPath);

// For keys sorted ascending before their spare last entry: the companion of the first entry of each run
// of equal keys, in order. `firsts` is resized to hold them.
void getByFirst(std::span<const std::int32_t> keys, std::span<const std::int32_t> companions,
                std::vector<std::int32_t>& firsts, std::int32_t& count);

} // namespace veltro::exports
