#pragma once

#include "frontend/writers/export_review.h"
#include "frontend/writers/status_selection.h"

#include <cstdint>
#include <string>
#include <vector>

// The fixed-width merged file: one record a selected pair, the pair's File 1 or File 2 record, as read or
// with chosen fields overwritten by the paired fields of the other record. Lines end with CR LF.
namespace veltro::exports {

// The selected-pair lists come from getSubset; the field lists hold one entry per chosen field pair, in
// grid order, and a spare entry.
struct FixedWidthRequest : SelectedPairs {
    std::string file1Path, file2Path, outputPath;
    std::vector<std::int16_t> fieldStarts1{0}, fieldLengths1{0}, fieldStarts2{0}, fieldLengths2{0};
    // 1 File 1 records with File 2 values, 2 File 2 records with File 1 values, 3 File 1 records,
    // 4 File 2 records; any other value writes an empty file.
    std::int16_t exportMode = 1;
};

// Writes the fixed-width merged file. Both data files are read once, a header dropped at the start rows of
// gMatchSetting. A rewritten record is padded with blanks up to each target field and each value to its
// target length, so the fields after it keep their positions.
ExportOutcome mergeFWfile(const FixedWidthRequest& request);

// Record `target` with the field at 1-based `start`, `length` long, replaced by `value`, cut or padded
// with blanks to that length; a short record is padded up to the field first.
void ReplaceField(std::string& target, std::int32_t start, std::int32_t length, std::string_view value);

} // namespace veltro::exports
