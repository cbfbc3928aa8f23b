#pragma once

#include "engine/input/field_values.h"
#include "engine/interface/sink.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <cstdint>
#include <string>
#include <string_view>

// Delimited data files: the width scan, the line counter, the whole-file readers and the file-2 line parser.
// Paths are file-system paths. Lines end at LF (a CR before it dropped) and are read whole, however long.
namespace corvane {

class WorkerPool;

// Sets the width (len; ScanFieldLengths2: len0) of every entry of `fields` (kMaxFields entries) from the
// columns of the file's records, split exactly as the readers split them, and returns the number of
// records (lines after the header when startRow is 2). A file that cannot be opened counts 0 records and logs
// "cannot open <path>". A plain value longer than input::kLongestValue counts that long and is logged by
// record and field: the readers cut it there.
// Sends KepEvent5 with the running count after each line; ScanFieldLengths1 logs the widths. The threads of
// `pool` (ScanFieldLengths1 without one: a pool of its own of ScoringThreadCount()) or `threads` scan the
// lines (with the same outcome for any number).
std::int32_t ScanFieldLengths1(const std::string& path, FieldDesc* fields, std::int32_t startRow, char delim,
                               const Sink& sink, WorkerPool* pool = nullptr);
std::int32_t ScanFieldLengths2(const std::string& path, FieldDesc* fields, std::int32_t startRow, char delim,
                               const Sink& sink, unsigned threads = ScoringThreadCount());

// The number of lines of the file (0, and "cannot open <path>" logged, when it cannot be opened), sending
// KepEvent5 after each line.
std::int32_t CountLines(const std::string& path, const Sink& sink);

// Reads delimited file 1 (ReadDelimitedFile2: file 2, with the file-2 members of `fields`) into `store`,
// record r from line r after the header, fields 0..NumFields()-1. Sends KepEvent3(records read, NumRecords)
// after each record. Lines beyond NumRecords are not stored; their number is logged. Returns 2, with
// input::FinishRead's log lines, when the file cannot be opened or read or holds fewer records than the store
// (ReadDelimitedFile2 also logs "file 2 failed" when it cannot be opened), else 0. ReadDelimitedFile stores
// lines on the threads of `pool` when given.
std::int32_t ReadDelimitedFile(const std::string& path, const FieldDesc* fields, std::int32_t startRow,
                               char delim, RecordStore& store, const Sink& sink, WorkerPool* pool = nullptr);
std::int32_t ReadDelimitedFile2(const std::string& path, const FieldDesc* fields, std::int32_t startRow,
                                char delim, RecordStore& store, const Sink& sink);

// Parses one file-2 line (without its line end) at a time into a record of a store, as ReadDelimitedFile2
// (a delimited file 2, dataSourceType0 3, with delimiter0) or ReadFixedWidthFile2 stores a line: every field
// is rewritten, no log line, no callback. The plan is worked out once for a pass over the file rather than
// for every line. One for each thread; the settings must stay as they are while it lives.
class File2LineParser {
public:
    explicit File2LineParser(const RecordStore& store);
    void Parse(std::string_view line, RecordStore& store, std::uint32_t r);

private:
    bool delimited_;
    input::FilePlan plan_;
    input::ColumnSplit split_;
    std::string padded_;
};

} // namespace corvane
