#pragma once

#include "engine/interface/sink.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <cstdint>
#include <string>
#include <string_view>

// Fixed-width data files: the whole-file readers and the file-2 line parser. Fields are cut by position from
// the settings' field table (pos/len for file 1, pos0/len0 for file 2); every line is a record. Paths are
// file-system paths; lines end at LF (a CR before it dropped) and are read whole, however long.
namespace corvane {

class WorkerPool;

// Reads fixed-width file 1 (ReadFixedWidthFile2: file 2) into `store`, line r into record r, fields
// 0..NumFields()-1. Logs the record size first and "reading file 1 done" (file 2: "reading file 2 done" and
// "i=" with the records read) at the end; sends KepEvent3(records read, NumRecords) after each record. Lines
// beyond NumRecords are not stored; their number is logged. Returns 2 (input::FinishRead's log lines) when
// the file cannot be opened or read or holds fewer records than the store, else 0. ReadFixedWidthFile1
// stores lines on the threads of `pool` when given.
std::int32_t ReadFixedWidthFile1(const std::string& path, RecordStore& store, const Sink& sink,
                                 WorkerPool* pool = nullptr);
std::int32_t ReadFixedWidthFile2(const std::string& path, RecordStore& store, const Sink& sink);

// Cuts the width (len for File1, len0 for File2) of fields 0..count-1 that is declared wider than the longest
// value a store keeps to that length, with a log line for each: values are read no wider.
void CapFixedWidths(FieldDesc* fields, std::int32_t count, StoreSide side);

} // namespace corvane
