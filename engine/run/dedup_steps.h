#pragma once

#include "engine/interface/sink.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <chrono>
#include <cstdint>
#include <string>

// Steps of the deduplication run that read its data set and keep the run inside the settings record's
// tables.
namespace corvane {

// Why the settings cannot be run, or empty when they can: the field counts must not be negative, at most
// kMaxLinkFields linking fields, and all fields together must fit the kMaxFields entries of the field table.
std::string FieldCountRefusal(const EngineSettings& s);

// The data file's stored path as a file-system path.
std::string DataFilePath(const std::string& stored);

// Counts the records of a text file 1 after sending 108: the width scan of a delimited file (which also sets
// the widths of the field table), the line count of a fixed-width one (dataSourceType 0, 1 or 2). Other
// source types are neither counted nor sent: 0.
std::int32_t CountTextFile1(const EngineSettings& s, const Sink& sink);

// Reads a text file 1 into `store` after sending 103 (delimited) or 104 (fixed width) and logs the time it
// took. Returns the reader's result: 0 read, 2 the file could not be opened or read.
std::int32_t ReadTextFile1(const EngineSettings& s, RecordStore& store, const Sink& sink);

// The first linking field of the birth-date role gives the date missing value its entry 0.
void SetDateMissingValue(EngineSettings& s);

// Seconds since `start`, counted in whole milliseconds as the log shows durations.
double SecondsSince(std::chrono::steady_clock::time_point start);

} // namespace corvane
