/*
 * Helper steps for a run over file 1: checking the field counts, counting and reading a text file,
 * picking the date missing value and timing. Counting and reading choose their reader by the same
 * dataSourceType split, 3 for delimited and 0 to 2 for fixed width, so a change to one must be
 * matched in the other.
 */
#include "engine/run/dedup_steps.h"

#include "engine/input/delimited_reader.h"
#include "engine/input/fixed_width_reader.h"
#include "engine/settings/engine_log.h"
#include "platform/text/program_paths.h"

namespace corvane {

// Returns an empty string when the counts fit. Negatives are refused first, since -5 and 10 would
// otherwise pass as a sum of 5.
std::string FieldCountRefusal(const EngineSettings& s) {
    if (s.numBlockingOnlyFields < 0 || s.numIdFields < 0 || s.numLinkFields < 0) {
        return "negative field count";
    }
    if (s.numLinkFields > kMaxLinkFields) {
        return std::to_string(s.numLinkFields) + " linking fields, at most " + std::to_string(kMaxLinkFields);
    }
    // Summed in 64 bits, so large counts cannot wrap to a small total and pass.
    const std::int64_t n = std::int64_t{s.numBlockingOnlyFields} + s.numIdFields + s.numLinkFields;
    if (n > kMaxFields) {
        return std::to_string(n) + " fields, at most " + std::to_string(kMaxFields);
    }
    return {};
}

std::string DataFilePath(const std::string& stored) {
    return veltro::text::FileSystemPath(stored);
}

std::int32_t CountTextFile1(const EngineSettings& s, const Sink& sink) {
    if (s.dataSourceType == 3) {
        sink.Event6(kStatusCountingFile1);
        // `s` is const here, so the scan is handed the fields of the global settings.
        EngineSettings& settings = Settings();
        return ScanFieldLengths1(DataFilePath(s.fileName), settings.fields, s.startRow, delimiter, sink);
    }
    if (s.dataSourceType >= 0 && s.dataSourceType <= 2) {
        sink.Event6(kStatusCountingFile1);
        return CountLines(DataFilePath(s.fileName), sink);
    }
    return 0;
}

std::int32_t ReadTextFile1(const EngineSettings& s, RecordStore& store, const Sink& sink) {
    const auto start = std::chrono::steady_clock::now();
    std::int32_t result = 0;
    if (s.dataSourceType == 3) {
        sink.Event6(kStatusReadingDelimited);
        result = ReadDelimitedFile(DataFilePath(s.fileName), s.fields, s.startRow, delimiter, store, sink);
    } else if (s.dataSourceType >= 0 && s.dataSourceType <= 2) {
        sink.Event6(kStatusReadingFixedWidth);
        result = ReadFixedWidthFile1(DataFilePath(s.fileName), store, sink);
    } else {
        // Other source types leave before the timing line is logged.
        return 0;
    }
    Log().Line("time of reading data file=", SecondsSince(start));
    return result;
}

// The first birth-date linking field decides; without one, dateMissingValue keeps its value.
void SetDateMissingValue(EngineSettings& s) {
    for (int k = 0; k < s.numLinkFields && k < kMaxLinkFields; ++k) {
        if (s.LinkField(k).role == kRoleBirthDate) {
            s.dateMissingValue = s.matchParams[k].missing[0];
            return;
        }
    }
}

// Cut to whole milliseconds: 1234.9 ms gives 1.234.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    return static_cast<double>(ms) * 0.001;
}

} // namespace corvane
