#pragma once

#include "frontend/writers/export_review.h"
#include "frontend/writers/status_selection.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The merged delimited files: one line a selected pair of a linkage (mergeFile, and its older form
// mergeFileold), or two lines a selected pair of a deduplication (mergedupFile), each rebuilt from the
// data files. Lines end with CR LF; values are joined by the export delimiter of gOptions, unquoted.
namespace veltro::exports {

// Everything a merged export needs. The selected-pair lists come from getSubset (getdupSubset for
// mergedupFile); the field lists end with a spare entry, like the selected-pair lists.
struct MergeRequest : SelectedPairs {
    std::string dataFile1, dataFile2, exportFile;
    // The chosen flags of the field grids; handed on, not read.
    std::vector<std::int16_t> fieldFlags1, fieldFlags2;
    // The delimiters of File 1 and File 2 (one character each).
    std::string delimiter1, delimiter2;
    // Names of the exported columns in export order (m names and a spare entry), and for each output
    // column the index of its value among the gathered values (File 1's chosen fields, then File 2's).
    std::vector<std::string> columnNames{""};
    std::vector<std::int16_t> exportOrder{0};
    // Chosen fields of each file, in the order of its field list: 1-based field numbers of a delimited
    // file, or start positions (fieldSel) and lengths (fieldLen) of a fixed-width file.
    std::vector<std::int16_t> fieldSel1{0}, fieldLen1{0}, fieldSel2{0}, fieldLen2{0};
    // 0 both delimited, 1 File 2 fixed width, 2 File 1 fixed width, 3 both fixed width.
    std::int16_t layoutMode = 0;
};

// Writes the merged delimited file of a linkage. Both data files are read once (a header dropped at the
// start rows of gMatchSetting); the output replaces `exportFile` only when complete, and is refused when
// it names a data file.
ExportOutcome mergeFile(const MergeRequest& request);
// The older form: when both files have chosen fields and one is fixed width, the File 2 record number
// stands between the File 1 and the File 2 values that exportOrder indexes.
ExportOutcome mergeFileold(const MergeRequest& request);
// Writes the deduplication merged file: two rows a pair, each with its record's Set ID and record number
// and that record's chosen values (layoutMode 0 delimited, 3 fixed width). Both files are read with
// File 1's start row.
ExportOutcome mergedupFile(const MergeRequest& request);

// The first line of `path1` with every occurrence of the field cut from it (starts1[0], lengths1[0])
// replaced by the field cut from the first line of `path2` (starts2[0], lengths2[0]); empty when a file
// cannot be read. Nothing is written.
std::string wf(const std::string& path1, const std::string& path2, std::span<const std::int16_t> starts1,
               std::span<const std::int16_t> starts2, std::span<const std::int16_t> lengths1,
               std::span<const std::int16_t> lengths2);

} // namespace veltro::exports
