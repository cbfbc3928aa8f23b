/*
 * Turns the text of one line into the field values of one record, and decides after a pass whether
 * the file was read completely. MakeFilePlan first settles columns, positions and widths for one
 * file, so that the line functions need not choose between file-1 and file-2 members.
 * StoreDelimitedLine and StoreFixedWidthLine then take each field's text and hand it to
 * StorePhoneticValue or StorePlainValue. The texts are views into the line or a reused buffer, so
 * each is stored before the next line is parsed. Every field that both plan and store have is
 * written for each line, empty if need be, so a reused record keeps no old value.
 */
#include "engine/input/field_values.h"

#include "engine/input/value_text.h"
#include "engine/phonetic/nysiis.h"
#include "engine/phonetic/soundex.h"
#include "engine/settings/engine_log.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::input {

FilePlan MakeFilePlan(const FieldDesc* fields, std::int32_t count, StoreSide side,
                      std::int32_t numBlockingOnly) {
    FilePlan plan;
    plan.count = std::clamp(count, 0, kMaxFields);
    const bool file1 = side == StoreSide::File1;
    std::int64_t lastPosition = 0;
    for (std::int32_t k = 0; k < plan.count; ++k) {
        const FieldDesc& d = fields[k];
        FieldPlan& p = plan.fields[static_cast<size_t>(k)];
        p.column = file1 ? d.seqNum : d.seqNum0;
        p.pos = file1 ? d.pos : d.pos0;
        // A negative width becomes 0, so later casts to an unsigned size cannot turn it into a
        // huge one.
        p.width = std::max(file1 ? d.len : d.len0, 0);
        p.sourceWidth = p.width;
        p.phoneticType = d.phoneticType;
        p.role = d.role;
        p.dateFormat = file1 ? d.dateFormat : d.dateFormat0;
        // The highest column in use tells Split where it may stop.
        plan.maxColumn = std::max(plan.maxColumn, p.column);
        // The last character of the field, 1-based: position 11 with width 5 ends at 15. The sum
        // is taken in 64 bits because it could overflow 32.
        lastPosition = std::max<std::int64_t>(lastPosition, std::int64_t{p.pos} + p.width - 1);
    }
    plan.recordSize = static_cast<std::int32_t>(std::min<std::int64_t>(lastPosition, INT32_MAX));
    // A blocking-only field may be only as wide as its code, which must still be made from the
    // whole source text. It therefore borrows the width of the first later field at the same
    // position: width 4 at position 21 and a later width 15 at 21 give a sourceWidth of 15.
    // Without such a field it keeps its own width.
    for (std::int32_t k = 0; k < std::min(numBlockingOnly, plan.count); ++k) {
        FieldPlan& p = plan.fields[static_cast<size_t>(k)];
        for (std::int32_t j = std::max(numBlockingOnly, 0); j < plan.count; ++j) {
            if (plan.fields[static_cast<size_t>(j)].pos == p.pos) {
                p.sourceWidth = plan.fields[static_cast<size_t>(j)].width;
                break;
            }
        }
    }
    return plan;
}

namespace {

// The position of the first `delim` in data[from .. size), or size when there is none (from <= size). Sixteen
// bytes a step where the processor can: the columns of a line are short, and a call to search each would
// cost more than the search.
inline size_t NextDelimiter(const char* data, size_t size, size_t from, char delim) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(delim);
    // The bound keeps each load inside the data; the up to 15 bytes left over go to the plain loop
    // below.
    for (; from + 16 <= size; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first match: mask
        // 0b1000100 gives offset 2. The count of trailing zeros is undefined for 0, hence the
        // test.
        if (mask != 0) {
            return from + static_cast<size_t>(__builtin_ctz(mask));
        }
    }
#endif
    for (; from < size; ++from) {
        if (data[from] == delim) {
            return from;
        }
    }
    return size;
}

} // namespace

void ColumnSplit::Split(std::string_view line, char delim, std::int32_t maxColumn) {
    // A line of n bytes has at most n + 1 columns: the table grows with the lines, never with a column
    // number, however large the settings name one.
    const auto wanted = std::min(static_cast<size_t>(std::max(maxColumn, 0)), line.size() + 1);
    // The table only grows, so it may hold views of earlier lines beyond count_; Count() gives the
    // part that is valid.
    if (columns_.size() < wanted) {
        columns_.resize(wanted);
    }
    count_ = 0;
    if (wanted == 0) {
        return;
    }
    size_t start = 0;
    // A leading delimiter makes column 1 a single blank instead of an empty text: ",A,B" splits
    // into " ", "A" and "B". The view stays valid because it points to a string literal.
    if (!line.empty() && line[0] == delim) {
        columns_[0] = std::string_view(" ", 1);
        count_ = 1;
        start = 1;
    }
    const char* data = line.data();
    const size_t size = line.size();
    // Stops at the last column wanted; the rest of the line is not searched.
    while (static_cast<size_t>(count_) < wanted) {
        const size_t stop = NextDelimiter(data, size, start, delim);
        // The last column runs to the end of the line. After a closing delimiter it is empty, so
        // "A," gives "A" and "", and an empty line gives one empty column.
        if (stop == size) {
            columns_[static_cast<size_t>(count_++)] = line.substr(start);
            break;
        }
        columns_[static_cast<size_t>(count_++)] = std::string_view(data + start, stop - start);
        start = stop + 1;
    }
}

void StorePlainValue(RecordStore& store, std::uint32_t r, std::uint32_t k, std::string_view text,
                     const FieldPlan& plan) {
    if (plan.dateFormat == 1 && text.size() >= 8) {
        // The last four of the first 8 characters move to the front: 12311999 is stored as
        // 19991231. Anything after the eighth character is dropped.
        const char swapped[8] = {text[4], text[5], text[6], text[7], text[0], text[1], text[2], text[3]};
        store.StoreFieldValue(r, k, std::string_view(swapped, 8));
    } else if (plan.dateFormat == 1 || plan.role == kRoleBirthDate) {
        // Too short to rearrange, or a birth date: stored with its blanks, since trimming would
        // shift the characters.
        store.StoreFieldValue(r, k, text);
    } else {
        store.StoreFieldValue(r, k, Trimmed(text));
    }
}

void StorePhoneticValue(RecordStore& store, std::uint32_t r, std::uint32_t k, std::string_view text,
                        std::int32_t phoneticType) {
    // Every type other than Soundex is coded with NYSIIS here, so callers must keep non-phonetic
    // types away.
    if (phoneticType == kPhoneticSoundex) {
        char code[5];
        store.StoreFieldValue(r, k, Soundex(text, code));
    } else {
        store.StoreFieldValue(r, k, Nysiis(text));
    }
}

void StoreDelimitedLine(std::string_view line, char delim, const FilePlan& plan, ColumnSplit& split,
                        RecordStore& store, std::uint32_t r) {
    split.Split(line, delim, plan.maxColumn);
    const auto count = std::min<std::int32_t>(plan.count, static_cast<std::int32_t>(store.NumFields()));
    for (std::int32_t k = 0; k < count; ++k) {
        const FieldPlan& p = plan.fields[static_cast<size_t>(k)];
        const auto field = static_cast<std::uint32_t>(k);
        // A field without a column, or one past the end of a short line, is stored as empty rather
        // than skipped.
        if (p.column < 1 || p.column > split.Count()) {
            store.StoreFieldValue(r, field, {});
            continue;
        }
        const std::string_view text = split.Column(p.column);
        // The code is made from the whole column, while a plain value is cut at the field's width.
        if (p.phoneticType == kPhoneticSoundex || p.phoneticType == kPhoneticNysiis) {
            StorePhoneticValue(store, r, field, text, p.phoneticType);
        } else if (p.phoneticType == kPhoneticNone) {
            StorePlainValue(store, r, field, text.substr(0, static_cast<size_t>(p.width)), p);
        } else {
            store.StoreFieldValue(r, field, {}); // no such kind of field: never leave an earlier line's value
        }
    }
}

namespace {
// Characters pos..pos+width-1 (1-based) of `line`, as far as the line reaches.
std::string_view Cut(std::string_view line, std::int32_t pos, std::int32_t width) {
    // Positions below 1 count as 1. Position 5 and width 3 in "ABCDEF" give "EF", which the caller
    // pads to "EF ".
    const auto start = static_cast<size_t>(std::max(pos, 1) - 1);
    // substr throws when the start lies beyond the end, so short lines are caught first.
    if (start >= line.size()) {
        return {};
    }
    return line.substr(start, static_cast<size_t>(std::max(width, 0)));
}
} // namespace

void StoreFixedWidthLine(std::string_view line, const FilePlan& plan, std::int32_t numBlockingOnly,
                         std::string& padded, RecordStore& store, std::uint32_t r) {
    // A field that the line ends within reads as blanks to its width, as if the line were padded; only that
    // field is padded, so that a wide layout over short lines costs no more than its fields.
    const auto text = [&](std::int32_t pos, std::int32_t width) {
        const std::string_view cut = Cut(line, pos, width);
        if (cut.size() >= static_cast<size_t>(std::max(width, 0))) {
            return cut;
        }
        // The width is positive here, since the cut was shorter than it. The returned view holds
        // only until the next padding, so a value must be stored before the next is taken.
        padded.assign(cut);
        padded.resize(static_cast<size_t>(width), ' ');
        return std::string_view(padded);
    };
    const auto count = std::min<std::int32_t>(plan.count, static_cast<std::int32_t>(store.NumFields()));
    for (std::int32_t k = 0; k < count; ++k) {
        const FieldPlan& p = plan.fields[static_cast<size_t>(k)];
        const auto field = static_cast<std::uint32_t>(k);
        // Only blocking-only fields are coded in a fixed-width file; a later field is stored as
        // plain text even if it has a phonetic type.
        if (k < numBlockingOnly && p.phoneticType > 0) {
            StorePhoneticValue(store, r, field, text(p.pos, p.sourceWidth), p.phoneticType);
        } else {
            StorePlainValue(store, r, field, text(p.pos, p.width), p);
        }
    }
}

bool CompletePass(const std::string& path, bool opened, bool failed, std::uint64_t read,
                  std::uint64_t surplus, std::uint64_t counted, int fileNumber) {
    if (!opened) {
        Log().Line("cannot open ", LoggedFile(path));
        return false;
    }
    // Extra lines are logged but do not fail the pass: 1000 counted and 5 beyond them still give
    // true.
    if (surplus > 0) {
        Log().Line(LoggedFile(path), ": ", surplus, " lines beyond the ", read,
                   " counted records were not stored");
    }
    // Tested before the shortage, so that a read error is logged as the cause rather than as
    // missing records.
    if (failed) {
        Log().Line("reading ", LoggedFile(path), " failed after ", read, " records");
        return false;
    }
    // With 1000 counted and 990 read, the last 10 records of the store were never filled, so the
    // pass is not complete.
    if (read < counted) {
        Log().Line("file ", fileNumber, ": ", read, " records read, ", counted, " counted");
        return false;
    }
    return true;
}

std::int32_t FinishRead(const std::string& path, const ReadOutcome& outcome, int fileNumber) {
    return CompletePass(path, outcome.opened, outcome.failed, outcome.records, outcome.surplus,
                        outcome.counted, fileNumber)
               ? 0
               : 2;
}

} // namespace corvane::input
