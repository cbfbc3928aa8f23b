#include "engine/input/fixed_width_reader.h"

#include "engine/input/field_values.h"
#include "engine/settings/engine_log.h"

namespace corvane {

namespace {

input::FilePlan PlanFor(const RecordStore& store, StoreSide side) {
    return input::MakeFilePlan(Settings().fields, static_cast<std::int32_t>(store.NumFields()), side,
                               Settings().numBlockingOnlyFields);
}

std::int32_t ReadFixedWidth(const std::string& path, RecordStore& store, const Sink& sink, StoreSide side) {
    const bool file1 = side == StoreSide::File1;
    const input::FilePlan plan = PlanFor(store, side);
    Log().Line(file1 ? "Maximum Record Size (File 1)=" : "Maximum Record Size (File 2)=", plan.recordSize);
    const std::int32_t numBlockingOnly = Settings().numBlockingOnlyFields;
    std::string padded;
    const input::ReadOutcome outcome =
        input::ReadLinesIntoStore(path, false, store, sink, [&](std::string_view line, std::uint32_t r) {
            input::StoreFixedWidthLine(line, plan, numBlockingOnly, padded, store, r);
        });
    if (!outcome.opened) {
        return 2;
    }
    const std::int32_t result = input::FinishRead(path, outcome);
    if (file1) {
        Log().Line("reading file 1 done");
    } else {
        Log().Line("reading file 2 done");
        Log().Line("i=", outcome.records);
    }
    return result;
}

} // namespace

std::int32_t ReadFixedWidthFile1(const std::string& path, RecordStore& store, const Sink& sink) {
    return ReadFixedWidth(path, store, sink, StoreSide::File1);
}

std::int32_t ReadFixedWidthFile2(const std::string& path, RecordStore& store, const Sink& sink) {
    return ReadFixedWidth(path, store, sink, StoreSide::File2);
}

void ParseFixedWidthLine2(std::string_view line, RecordStore& store, std::uint32_t r) {
    const input::FilePlan plan = PlanFor(store, StoreSide::File2);
    std::string padded;
    input::StoreFixedWidthLine(line, plan, Settings().numBlockingOnlyFields, padded, store, r);
}

} // namespace corvane
