#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What the additional-fields dialogs hand to the review's expansion: the data files, how their chosen
// fields are found, and the per-pair tables that reading the report fills.
namespace veltro {

struct ExpansionRequest {
    std::string dataFile1; // stored paths
    std::string dataFile2;
    std::string delim1 = ","; // one character each
    std::string delim2 = ",";
    std::int16_t startrow1 = 1; // 2: the file's first line is a header
    std::int16_t startrow2 = 1;

    // Per-pair tables, 0 .. numPairs, filled by getlinkID / getdupID.
    std::vector<std::int32_t> pairRecA;  // File 1 (first) record numbers
    std::vector<std::int32_t> pairRecB;  // File 2 (second) record numbers
    std::vector<std::int32_t> pairRecA2; // the same sorted ascending
    std::vector<std::int32_t> pairRecB2;
    std::vector<std::string> pairScore;
    std::vector<std::string> pairLinkID;
    std::vector<std::string> pairClass;
    std::vector<std::string> pairSetA;
    std::vector<std::string> pairSetB;

    // One entry per review field, in review order.
    std::vector<std::string> entryNames;
    std::vector<bool> entryForFile1; // File 1 supplies a value for the entry
    std::vector<bool> entryForFile2;
    // The File 1 (File 2) parts of the entries, in review order: a 1-based column number in a delimited
    // file, a 1-based start column and a length in a fixed-width file.
    std::vector<std::int16_t> entryPos1;
    std::vector<std::int16_t> entryLen1;
    std::vector<std::int16_t> entryPos2;
    std::vector<std::int16_t> entryLen2;
    // 0 both delimited, 1 File 1 delimited and File 2 fixed width, 2 the reverse, 3 both fixed width.
    std::int16_t layoutMode = 0;

    // Sizes the per-pair tables for `numPairs` pairs (one spare entry each), all empty.
    void sizePairs(std::int32_t numPairs);
};

// The position of an entry equal to `value` among keys[0 .. size - 2] (sorted ascending; the last entry is
// a spare and not searched), found by halving; -1 when absent.
std::int32_t binarySearch(std::span<const std::int32_t> keys, std::int32_t value);

// The layout mode of two data-source types (3 delimited; 0 to 2 fixed width).
std::int16_t LayoutModeOf(std::int32_t dataType1, std::int32_t dataType2);

} // namespace veltro
