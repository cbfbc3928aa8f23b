#pragma once

#include "engine/report/report_file.h"
#include "engine/score/scored_pair.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What the Linkage Report and the deduplication report share: the field counts they work with, the pair
// class, and the header lines from "Field for Blocking" to the "Number of Matched Pairs" line.
namespace corvane {

// The settings' field counts, clamped to the field table: nb blocking-only fields, then L linking fields,
// then the ID fields of file 1 and file 2.
struct ReportFields {
    int nb = 0;
    int numLink = 0;
    int numId1 = 0;
    int numId2 = 0;
    int FirstId() const { return nb + numLink; }
};
ReportFields CurrentReportFields();

// Which linking field (0-based among them) carries each role of the pair class; -1 when none does. A later
// field of a role replaces an earlier one.
struct ClassRoles : LinkRoles {
    // The 15-class table applies when last name, first name and birth date all have a field.
    bool FullTable() const { return lastName >= 0 && firstName >= 0 && birthDate >= 0; }
};
ClassRoles CurrentClassRoles();

// The Class cell of a pair from the two values of each of its `numLink` linking fields: 1-15 by the class
// table when it applies, else 1 when every linking field with two present values agrees and 0 when one does
// not. Missing means IsMissingValue1 for either value; agree means equal with A-Z folded to a-z.
int PairClass(const ClassRoles& roles, const std::string_view* values1, const std::string_view* values2,
              int numLink);

// Which report a shared piece is written for: they differ in the title, the method names, the second cutoff
// line and the second column. LinkageBest is the linkage report of the in-memory run: title version 2.0,
// method 9 without a name of its own, and "File" (1 or 2) in the place of the Set ID.
enum class ReportKind { Linkage, Dedup, LinkageBest };

// The name of linking field k's matching method in the parameter table of `kind`.
std::string_view MethodName(ReportKind kind, int k);

// Lines 1 to 5 of the report: the title with the time `started`, an empty line, the configuration file, the
// data file ("File 1 = " or "Data = ") and its record count.
void WriteTitleBlock(ReportFile& file, ReportKind kind, const std::tm& started);

// "Linking Process", the line naming the way m was chosen, the cutoff line and an empty line.
void WriteLinkingProcess(ReportFile& file, ReportKind kind, int numLink);

// The header from "Field for Blocking" to the empty line after "Number of Matched Pairs =" (with
// `numPairs`): blocking names, parameter table (and in a deduplication the cutoff line once more), glossary
// and the match report title.
void WriteHeaderTail(ReportFile& file, ReportKind kind, const ReportFields& counts, std::size_t numPairs);

// The first three cells of the column header line ("Linkage ID", "Set ID", "Record #"), and of a record line.
// For LinkageBest the second cell is "File" in 4, and `setId` of a record line is its file's number.
void WriteLeadingHeaderCells(ReportFile& file, ReportKind kind = ReportKind::Linkage);
void WriteLeadingCells(ReportFile& file, std::int64_t linkageId, std::int32_t setId, std::uint32_t record,
                       ReportKind kind = ReportKind::Linkage);
// The last two cells of the column header line ("Class", "Score") and the empty line after it.
void WriteTrailingHeaderCells(ReportFile& file);
// The last two cells of a pair's second line (class, score with 1 decimal) and the separator line.
void WriteTrailingCells(ReportFile& file, int pairClass, double score);

// A cell holding a stored value, put back into its file's form (the date halves swapped) when `dateFormat`
// is 1.
void WriteValueCell(ReportFile& file, std::string_view value, std::int64_t width, std::int32_t dateFormat);

// A column of the pair table: its width is the larger of the name's length (name, or name0 for file 2) and
// the field's cell width (cellLen, else len; file 2: cellLen0, else len0).
std::int64_t CellWidth(const FieldDesc& field, bool file2);

// How many pairs ahead of the one being written its records are asked into the cache (see PrefetchRecord),
// and twice that, the pair itself.
constexpr std::int64_t kPrefetchAhead = 6;

// Asks for record r of `store` to be brought into the cache: a report reads its records in score order,
// far apart in a large store, and would otherwise wait for each of them.
inline void PrefetchRecord(const RecordStore& store, std::uint32_t r) {
    const char* data = store.RecordData(r);
    const std::uint32_t size = store.RecordSize();
    for (std::uint32_t offset = 0; offset < size; offset += 64) {
        __builtin_prefetch(data + offset);
    }
    __builtin_prefetch(data + size - 1);
}

// Writes the lines of the pairs at positions count - 1 down to 0, writePair(out, p) giving those of position
// p, to `file` in that order. On several threads (ScoringThreadCount) a round of positions is cut into runs
// that the threads take in turn, each gathering its runs' lines into a buffer of its own; the buffers then go
// out in order, so the file is the same for any thread count.
void WritePairsInOrder(ReportFile& file, std::int64_t count,
                       const std::function<void(ReportFile& out, std::int64_t p)>& writePair);

} // namespace corvane
