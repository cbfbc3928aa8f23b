#include "engine/input/delimited_reader.h"

#include "engine/input/field_values.h"
#include "engine/settings/engine_log.h"
#include "platform/text/line_reader.h"

#include <algorithm>
#include <array>

namespace corvane {

namespace {

using input::ColumnSplit;
using input::FilePlan;

std::int32_t ScanFieldLengths(const std::string& path, FieldDesc* fields, std::int32_t startRow, char delim,
                              const Sink& sink, StoreSide side) {
    const EngineSettings& s = Settings();
    const bool file1 = side == StoreSide::File1;
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    if (!reader.Open(path)) {
        Log().Line("cannot open ", path); // counts as an empty file; the log tells the two apart
    }
    for (int k = 0; k < kMaxFields; ++k) {
        (file1 ? fields[k].len : fields[k].len0) = 0;
        (file1 ? fields[k].cellLen : fields[k].cellLen0) = -1;
    }
    std::array<std::int32_t, kMaxFields> uncut{}; // the widest value of each field that was not cut
    const std::int32_t n = std::clamp(
        s.numBlockingOnlyFields + (file1 ? s.numIdFields : s.numIdFields0) + s.numLinkFields, 0, kMaxFields);
    const FilePlan plan = input::MakeFilePlan(fields, n, side, 0);
    std::int32_t firstOfColumn1 = -1;
    for (std::int32_t k = 0; k < n && firstOfColumn1 < 0; ++k) {
        if (plan.fields[static_cast<size_t>(k)].column == 1) {
            firstOfColumn1 = k;
        }
    }

    std::string_view line;
    if (startRow == 2) {
        reader.ReadLine(line);
    }
    ColumnSplit split;
    std::int32_t count = 0;
    while (reader.ReadLine(line)) {
        split.Split(line, delim, plan.maxColumn);
        for (std::int32_t k = 0; k < n; ++k) {
            const input::FieldPlan& p = plan.fields[static_cast<size_t>(k)];
            if (p.column < 1 || p.column > split.Count()) {
                continue;
            }
            std::int32_t& width = file1 ? fields[k].len : fields[k].len0;
            if (p.phoneticType == kPhoneticSoundex) {
                width = 4;
            } else if (p.phoneticType == kPhoneticNysiis) {
                width = 6;
            } else if (p.phoneticType == kPhoneticNone) {
                const size_t length = split.Column(p.column).size();
                if (length > static_cast<size_t>(input::kLongestValue)) {
                    Log().Line("record ", count + 1, " field ", k, ": ", length, " characters cut to ",
                               input::kLongestValue);
                    std::int32_t& cell = file1 ? fields[k].cellLen : fields[k].cellLen0;
                    cell = std::max(cell, 0);
                } else {
                    uncut[static_cast<size_t>(k)] =
                        std::max(uncut[static_cast<size_t>(k)], static_cast<std::int32_t>(length));
                }
                width = std::max(width, static_cast<std::int32_t>(std::min<size_t>(
                                            length, static_cast<size_t>(input::kLongestValue))));
            }
        }
        if (line.empty() && firstOfColumn1 >= 0) {
            std::int32_t& width = file1 ? fields[firstOfColumn1].len : fields[firstOfColumn1].len0;
            width = std::max(width, 1);
        }
        ++count;
        sink.Event5(count);
    }
    if (reader.Failed()) {
        Log().Line("reading ", path, " failed after ", count, " records");
    }
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t& cell = file1 ? fields[k].cellLen : fields[k].cellLen0;
        if (cell >= 0) {
            cell = uncut[static_cast<size_t>(k)];
        }
    }
    if (file1) {
        Log().Line("Field length");
        std::string widths;
        for (std::int32_t k = 0; k < n; ++k) {
            widths += std::to_string(fields[k].len);
            widths += ' ';
        }
        Log().Line(widths);
    }
    return count;
}

std::int32_t ReadDelimited(const std::string& path, const FieldDesc* fields, std::int32_t startRow,
                           char delim, RecordStore& store, const Sink& sink, StoreSide side) {
    const FilePlan plan = input::MakeFilePlan(fields, static_cast<std::int32_t>(store.NumFields()), side, 0);
    ColumnSplit split;
    const input::ReadOutcome outcome = input::ReadLinesIntoStore(
        path, startRow == 2, store, sink, [&](std::string_view line, std::uint32_t r) {
            input::StoreDelimitedLine(line, delim, plan, split, store, r);
        });
    const std::int32_t result = input::FinishRead(path, outcome, side == StoreSide::File1 ? 1 : 2);
    if (!outcome.opened) {
        if (side == StoreSide::File2) {
            Log().Line("file 2 failed");
        }
        return result;
    }
    if (side == StoreSide::File2) {
        Log().Line("reading file 2 done");
    }
    return result;
}

} // namespace

std::int32_t ScanFieldLengths1(const std::string& path, FieldDesc* fields, std::int32_t startRow, char delim,
                               const Sink& sink) {
    return ScanFieldLengths(path, fields, startRow, delim, sink, StoreSide::File1);
}

std::int32_t ScanFieldLengths2(const std::string& path, FieldDesc* fields, std::int32_t startRow, char delim,
                               const Sink& sink) {
    return ScanFieldLengths(path, fields, startRow, delim, sink, StoreSide::File2);
}

std::int32_t CountLines(const std::string& path, const Sink& sink) {
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    if (!reader.Open(path)) {
        Log().Line("cannot open ", path); // counts as an empty file; the log tells the two apart
        return 0;
    }
    std::int32_t count = 0;
    std::string_view line;
    while (reader.ReadLine(line)) {
        ++count;
        sink.Event5(count);
    }
    if (reader.Failed()) {
        Log().Line("reading ", path, " failed after ", count, " records");
    }
    return count;
}

std::int32_t ReadDelimitedFile(const std::string& path, const FieldDesc* fields, std::int32_t startRow,
                               char delim, RecordStore& store, const Sink& sink) {
    return ReadDelimited(path, fields, startRow, delim, store, sink, StoreSide::File1);
}

std::int32_t ReadDelimitedFile2(const std::string& path, const FieldDesc* fields, std::int32_t startRow,
                                char delim, RecordStore& store, const Sink& sink) {
    return ReadDelimited(path, fields, startRow, delim, store, sink, StoreSide::File2);
}

void ParseDelimitedLine2(std::string_view line, RecordStore& store, std::uint32_t r) {
    const FilePlan plan = input::MakeFilePlan(Settings().fields, static_cast<std::int32_t>(store.NumFields()),
                                              StoreSide::File2, 0);
    ColumnSplit split;
    input::StoreDelimitedLine(line, delimiter0, plan, split, store, r);
}

} // namespace corvane
