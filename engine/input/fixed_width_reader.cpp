/*
 * Reads a fixed-width file by turning the settings' field table into a plan for one side, then
 * handing a line-storing callable to the shared read loop. The loop's outcome becomes the return
 * code and the log lines. The plan copies the widths when a read starts, so capping the table must
 * come before the read it is meant to affect.
 */
#include "engine/input/fixed_width_reader.h"

#include "engine/input/field_values.h"
#include "engine/settings/engine_log.h"

#include <algorithm>

namespace corvane {

namespace {

input::FilePlan PlanFor(const RecordStore& store, StoreSide side) {
    return input::MakeFilePlan(Settings().fields, static_cast<std::int32_t>(store.NumFields()), side,
                               Settings().numBlockingOnlyFields);
}

std::int32_t ReadFixedWidth(const std::string& path, RecordStore& store, const Sink& sink, StoreSide side,
                            WorkerPool* pool) {
    const bool file1 = side == StoreSide::File1;
    const input::FilePlan plan = PlanFor(store, side);
    // Logged before the file is opened, so it appears even when opening fails.
    Log().Line(file1 ? "Maximum Record Size (File 1)=" : "Maximum Record Size (File 2)=", plan.recordSize);
    const std::int32_t numBlockingOnly = Settings().numBlockingOnlyFields;
    const input::ReadOutcome outcome = input::ReadLinesIntoStore(
        path, false, store, sink,
        [&] {
            // Each call makes a storer with its own scratch buffer, so threads share only the plan
            // and the store.
            return [&plan, &store, numBlockingOnly, padded = std::string()](std::string_view line,
                                                                            std::uint32_t r) mutable {
                input::StoreFixedWidthLine(line, plan, numBlockingOnly, padded, store, r);
            };
        },
        pool);
    const std::int32_t result = input::FinishRead(path, outcome, file1 ? 1 : 2);
    // A failed or short read still logs the lines below, though it returns 2.
    if (!outcome.opened) {
        return result;
    }
    if (file1) {
        Log().Line("reading file 1 done");
    } else {
        Log().Line("reading file 2 done");
        Log().Line("i=", outcome.records);
    }
    return result;
}

} // namespace

std::int32_t ReadFixedWidthFile1(const std::string& path, RecordStore& store, const Sink& sink,
                                 WorkerPool* pool) {
    return ReadFixedWidth(path, store, sink, StoreSide::File1, pool);
}

std::int32_t ReadFixedWidthFile2(const std::string& path, RecordStore& store, const Sink& sink) {
    // Without a pool, the read makes its own of ScoringThreadCount() threads.
    return ReadFixedWidth(path, store, sink, StoreSide::File2, nullptr);
}

void CapFixedWidths(FieldDesc* fields, std::int32_t count, StoreSide side) {
    for (std::int32_t k = 0; k < std::clamp(count, 0, kMaxFields); ++k) {
        std::int32_t& width = side == StoreSide::File1 ? fields[k].len : fields[k].len0;
        // A width of 300 becomes 255 in the caller's table; 255 stays.
        if (width > input::kLongestValue) {
            Log().Line("file ", side == StoreSide::File1 ? 1 : 2, " field ", k, ": width ", width, " cut to ",
                       input::kLongestValue);
            width = input::kLongestValue;
        }
    }
}

} // namespace corvane
