/*
 * Stores settings in the shared record behind Settings(), either one value per call or up to
 * fifteen lines at once from a text file. For a file, GetFrontEndSetting reads the lines,
 * SplitValues cuts each into values and ApplyLine picks the target by line number and column.
 * Setters that take an index pass it through InRange before they touch an array. A later write to
 * the same member replaces the earlier one, so VELTRO_InitSetting has to run before the setters
 * whose flags it clears. The delimiter is kept outside the record, and Soundex touches no
 * settings.
 */
#include "engine/interface/plain_exports.h"

#include "engine/phonetic/soundex.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "engine/settings/number_text.h"
#include "platform/text/line_reader.h"

#include <string>
#include <string_view>
#include <vector>

using corvane::EngineSettings;
using corvane::Log;
using corvane::Settings;

namespace {

// Must not exceed the number of entries in the integers table of ApplyLine, which is indexed by
// value position without a further check. Raising it also requires matchParams to have that many
// elements.
constexpr int kMaxValuesPerLine = 15;

// Constructing a std::string from a null pointer is undefined, hence the test.
std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

// Valid indexes run from 0 to limit - 1. The caller must skip its write when this returns false;
// the log line carries the setter's name and the index, but not the rejected value.
bool InRange(const char* name, std::int32_t index, int limit) {
    if (index >= 0 && index < limit) {
        return true;
    }
    Log().Line(name, ": index ", index, " out of range, ignored");
    return false;
}

// A value runs from its first character (which belongs to it even when it is a comma) up to the next comma;
// that comma is skipped. So no value is empty and a comma at the end of a line is dropped.
std::vector<std::string_view> SplitValues(std::string_view line) {
    // The views point into the storage behind line, so they must be used before that storage
    // changes.
    std::vector<std::string_view> values;
    size_t pos = 0;
    while (pos < line.size() && values.size() < kMaxValuesPerLine) {
        // Searching from pos + 1 is what makes a leading comma part of the value: "a,,b" gives "a"
        // and ",b", not three values. "a,b," gives "a" and "b", because pos then equals the line's
        // size and the loop ends.
        size_t comma = line.find(',', pos + 1);
        if (comma == std::string_view::npos) {
            comma = line.size();
        }
        values.push_back(line.substr(pos, comma - pos));
        pos = comma + 1;
    }
    return values;
}

void ApplyLine(EngineSettings& s, int lineNumber, const std::vector<std::string_view>& values) {
    std::int32_t* integers[] = {&s.spare0,
                                &s.spare1,
                                &s.spare2,
                                &s.spare3,
                                &s.numIdFields,
                                &s.numIdFields0,
                                &s.numLinkFields,
                                &s.numBlockingOnlyFields,
                                &s.phoneticFields[0],
                                &s.phoneticFields[1],
                                &s.phoneticFields[2],
                                &s.phoneticFields[3],
                                &s.phoneticFields[4],
                                &s.array1Count,
                                &s.array1[0]};
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string_view v = values[i];
        corvane::MatchFieldParams& p = s.matchParams[i]; // i < 15 by SplitValues
        switch (lineNumber) {
        case 1:
            *integers[i] = corvane::ParseIntPrefix(v);
            break;
        case 2:
            s.dataSource = v;
            break;
        case 3:
            s.userId = v;
            break;
        case 4:
            s.password = v;
            break;
        case 5:
            s.tableName = v;
            break;
        case 6:
            s.lowCutoff = corvane::ParseDoublePrefix(v);
            break;
        case 7:
            s.cutoff = corvane::ParseDoublePrefix(v);
            break;
        case 8:
            s.spare3 = corvane::ParseIntPrefix(v);
            break;
        case 9:
            p.paramLabel = v;
            break;
        case 10:
            p.paramNumber = static_cast<std::int16_t>(corvane::ParseIntPrefix(v));
            break;
        case 11:
            p.m = corvane::ParseDoublePrefix(v);
            break;
        case 12:
            p.u = corvane::ParseDoublePrefix(v);
            break;
        case 13:
            // The file can set only the first missing-value entry of each parameter.
            p.missing[0] = v;
            break;
        case 14:
            p.paramExtra = corvane::ParseIntPrefix(v);
            break;
        case 15:
            p.method = static_cast<std::int16_t>(corvane::ParseIntPrefix(v));
            break;
        default:
            return;
        }
    }
}

} // namespace

// The return value is 0 whether or not the file could be opened, so it says nothing about the
// file.
std::int32_t GetFrontEndSetting(double lowCutoff, double cutoff, const char* path) {
    veltro::text::LineReader reader(veltro::text::LineEnds::Any);
    reader.SetLargestFile(veltro::text::kLargestTextFile);
    if (path && reader.Open(path)) {
        std::string_view line;
        for (int lineNumber = 1; lineNumber <= 15 && reader.ReadLine(line); ++lineNumber) {
            // The views from SplitValues are used up here, before the next ReadLine changes line.
            ApplyLine(Settings(), lineNumber, SplitValues(line));
        }
    }
    Settings().cutoff = cutoff;
    Settings().lowCutoff = lowCutoff;
    return 0;
}

void GetWeights(std::int32_t k, double m, double u, std::int16_t method) {
    if (InRange("GetWeights", k, corvane::kMaxLinkFields)) {
        Settings().matchParams[k].m = m;
        Settings().matchParams[k].u = u;
        Settings().matchParams[k].method = method;
    }
}

// A null code buffer is handed straight back with nothing written. A null name becomes an empty
// view, since a string_view cannot be built from a null character pointer.
char* Soundex(const char* name, char* code) {
    if (!code) {
        return code;
    }
    return corvane::Soundex(name ? std::string_view(name) : std::string_view(), code);
}

// Logs the low 16 bits of the code but keeps only the low 8 as the delimiter: 9 gives a tab, while
// 300 is logged as 300 and stored as 44, a comma.
void VELTRO_GetDelimiter(std::int32_t code) {
    Log().Line(static_cast<std::int16_t>(code));
    corvane::delimiter = static_cast<char>(code & 0xFF);
}

// Clears just these five members in every field entry. Names, lengths, positions, sequence numbers
// and all settings outside fields keep their values, so this is no full reset. The argument is
// ignored.
void VELTRO_InitSetting(std::int32_t) {
    for (corvane::FieldDesc& f : Settings().fields) {
        f.valueSpecific = 0;
        f.blocking = 0;
        f.phoneticType = 0;
        f.dateFormat = 0;
        f.dateFormat0 = 0;
    }
}

void VELTRO_isDeduplicating(std::uint8_t flag) {
    Settings().deduplicating = flag;
}
void VELTRO_isTABARD(std::uint8_t flag) {
    Settings().tabardDatabase = flag;
}
void VELTRO_isNAACCR(std::uint8_t flag) {
    Settings().naaccr = flag;
}
void VELTRO_isNAACCRDelimited(std::uint8_t flag) {
    Settings().naaccrDelimited = flag;
}
void VELTRO_isRowNum(std::uint8_t flag) {
    Settings().rowNum = flag;
}
void VELTRO_isCompMprob(std::uint8_t flag) {
    Settings().compMprob = flag;
}
void VELTRO_getUserID(const char* text) {
    Settings().userId = Text(text);
}
void VELTRO_getPassword(const char* text) {
    Settings().password = Text(text);
}
void VELTRO_getTblName(const char* text) {
    Settings().tableName = Text(text);
}
// Leaves lowCutoff alone; among these exports only GetFrontEndSetting sets that one.
void VELTRO_getCutoffVal(double cutoff) {
    Settings().cutoff = cutoff;
}
void VELTRO_getNumIDFlds(std::int32_t n) {
    Settings().numIdFields = n;
}
void VELTRO_getNumLinkFlds(std::int32_t n) {
    Settings().numLinkFields = n;
}
void VELTRO_getNumBlkFldsOnly(std::int32_t n) {
    Settings().numBlockingOnlyFields = n;
}
void VELTRO_getRows(std::int32_t n) {
    Settings().rows = n;
}

// The index is checked against the size limit for phonetic fields, not kMaxFields as in the
// setters below, because it selects a slot in phoneticFields.
void VELTRO_getPhoneticFldNum(std::int32_t k, std::int32_t value) {
    if (InRange("VELTRO_getPhoneticFldNum", k, corvane::kMaxPhoneticFields)) {
        Settings().phoneticFields[k] = value;
    }
}
void VELTRO_getFldSeqNum(std::int32_t k, std::int32_t value) {
    if (InRange("VELTRO_getFldSeqNum", k, corvane::kMaxFields)) {
        Settings().fields[k].seqNum = value;
    }
}
void VELTRO_getFldName(std::int32_t k, const char* text) {
    if (InRange("VELTRO_getFldName", k, corvane::kMaxFields)) {
        Settings().fields[k].name = Text(text);
    }
}
void VELTRO_getFldLen(std::int32_t k, std::int32_t value) {
    if (InRange("VELTRO_getFldLen", k, corvane::kMaxFields)) {
        Settings().fields[k].len = value;
    }
}
void VELTRO_getFldPos(std::int32_t k, std::int32_t value) {
    if (InRange("VELTRO_getFldPos", k, corvane::kMaxFields)) {
        Settings().fields[k].pos = value;
    }
}
// The type code lands in phoneticType, which VELTRO_InitSetting zeroes, so it must be sent after
// that call.
void VELTRO_getFldTypeCode(std::int32_t k, std::int32_t value) {
    if (InRange("VELTRO_getFldTypeCode", k, corvane::kMaxFields)) {
        Settings().fields[k].phoneticType = value;
    }
}
// The byte is stored as it comes, so a flag of 2 stays 2 and is not turned into 1.
void VELTRO_isFldVmatch(std::int32_t k, std::uint8_t flag) {
    if (InRange("VELTRO_isFldVmatch", k, corvane::kMaxFields)) {
        Settings().fields[k].valueSpecific = flag;
    }
}
void VELTRO_isBlocking(std::int32_t k, std::uint8_t flag) {
    if (InRange("VELTRO_isBlocking", k, corvane::kMaxFields)) {
        Settings().fields[k].blocking = flag;
    }
}

// The names below are declared by older callers; they accept their arguments and do nothing.
void VELTRO_getDataSource(std::int32_t) {}
void VELTRO_getMatchM(std::int32_t, std::int32_t) {}
void VELTRO_getMatchU(std::int32_t, std::int32_t) {}
void testm(std::int32_t, std::int32_t) {}
// From here to the end each function hands its two arguments to testm, so any code added there
// would run for all of them.
void VELTRO_getBlkFldDesp(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getBlkFldLen(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getBlkFldMisVals(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getBlkFldName(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getBlkFldPos(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getBlkFldSeqNum(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getIDFldDesp(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getIDFldLen(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getIDFldName(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getIDFldPos(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getIDFldSeqNum(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getMatchFldBaseNum(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getMatchFldDesp(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getMatchFldLen(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getMatchFldMisVals(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getMatchFldName(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getMatchFldPos(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getMatchFldSeqNum(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getMatchFldType(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
void VELTRO_getMatchVals(std::int32_t a, std::int32_t b) {
    testm(a, b);
}
