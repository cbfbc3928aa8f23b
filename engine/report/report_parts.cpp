/*
 * Supplies the pieces the match reports have in common: bounded field counts, the class of a pair,
 * header text, table cells and the ordered output of pair lines. The header and cell writers
 * append to the ReportFile they are given, so the order of calls is the order of the text.
 * Wording, widths and method names vary with ReportKind, and much of the content is read from the
 * shared Settings() at the time of the call. WritePairsInOrder leaves the formatting to a callback
 * and may run it on several threads, but the text reaches the report in position order.
 */
#include "engine/report/report_parts.h"

#include "engine/compare/missing_values.h"
#include "engine/input/value_text.h"
#include "engine/parallel/worker_pool.h"
#include "engine/phonetic/name_text.h"
#include "engine/settings/engine_settings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace corvane {

namespace {

// 1 / ln 3: the weights are logarithms to base 3.
constexpr double kLog3Factor = 0.9102392263518544;

constexpr std::string_view kGlossary[] = {
    "m-prob: The probability that a matching variable agrees given that the comparison pair being examined "
    "is a match",
    "u-prob: The probability that a matching variable agrees given that comparison pair being examined as a "
    "non-match",
    "agree: The agreement weight assigned for an agreement on a given matching variable",
    "disagree: The disagreement weight assigned for a disagreement on a given matching variable",
    "matching method: The method used for computing the weight on a given matching variable.",
};

// Missing also stands for a role that no field carries. It differs from Disagree just for the SSN;
// the other roles are tested for Agree alone.
enum class RoleState { Missing, Agree, Disagree };

} // namespace

ReportFields CurrentReportFields() {
    const EngineSettings& s = Settings();
    ReportFields c;
    // The order matters: each count is limited by the room that the ones before it leave, which
    // also keeps the upper bounds at zero or more, as std::clamp requires. The two ID counts start
    // at the same field and do not reduce each other: in a table of 20 fields, nb 3 and numLink 10
    // would leave 7 for either.
    c.nb = std::clamp(s.numBlockingOnlyFields, 0, kMaxFields);
    c.numLink = std::clamp(s.numLinkFields, 0, std::min(kMaxLinkFields, kMaxFields - c.nb));
    c.numId1 = std::clamp(s.numIdFields, 0, kMaxFields - c.FirstId());
    c.numId2 = std::clamp(s.numIdFields0, 0, kMaxFields - c.FirstId());
    return c;
}

ClassRoles CurrentClassRoles() {
    const ReportFields counts = CurrentReportFields();
    return ClassRoles{FindLinkRoles(Settings(), counts.nb, counts.numLink)};
}

int PairClass(const ClassRoles& roles, const std::string_view* values1, const std::string_view* values2,
              int numLink) {
    auto missing = [&](int k) { return IsMissingValue1(k, values1[k]) || IsMissingValue1(k, values2[k]); };
    // Without the full table one present, differing pair of values decides for 0. Missing values
    // are passed over, so a pair with nothing to compare gets 1.
    if (!roles.FullTable()) {
        for (int k = 0; k < numLink; ++k) {
            if (!missing(k) && !EqualNoCase(values1[k], values2[k])) {
                return 0;
            }
        }
        return 1;
    }
    auto state = [&](int k) {
        if (k < 0 || missing(k)) {
            return RoleState::Missing;
        }
        return EqualNoCase(values1[k], values2[k]) ? RoleState::Agree : RoleState::Disagree;
    };
    const RoleState ssn = state(roles.ssn);
    const bool last = state(roles.lastName) == RoleState::Agree;
    const bool first = state(roles.firstName) == RoleState::Agree;
    const bool birth = state(roles.birthDate) == RoleState::Agree;
    // The SSN picks a block of five classes and the other three roles the place within it. SSN
    // missing, last name and birth date agreeing and first name not gives 6 + 1 = 7; SSN differing
    // and nothing else agreeing gives 11 + 4 = 15.
    const int base = ssn == RoleState::Agree ? 1 : ssn == RoleState::Missing ? 6 : 11;
    // The full agreement must be tested first, since it would also satisfy each of the two-role
    // tests below. A single agreement falls through to base + 4, like none.
    if (last && first && birth) {
        return base;
    }
    if (last && birth) {
        return base + 1;
    }
    if (first && birth) {
        return base + 2;
    }
    if (last && first) {
        return base + 3;
    }
    return base + 4;
}

std::string_view MethodName(ReportKind kind, int k) {
    const EngineSettings& s = Settings();
    // The fallback name is spelled differently in a deduplication, while a field with the
    // value-specific method switched off is "exact" in every kind.
    const std::string_view other = kind == ReportKind::Dedup ? "exact" : "Exact";
    switch (s.matchParams[k].method) {
    case kMethodValueSpecificOrExact:
        // k counts linking fields, as matchParams does; the field table has the blocking-only
        // fields in front, hence the offset.
        return s.fields[s.numBlockingOnlyFields + k].valueSpecific == 1 ? "value-specific" : "exact";
    case kMethodLastName:
        return "last name";
    case kMethodFirstName:
        return "first name";
    case kMethodSsn:
        return "SSN";
    case kMethodDate:
        return "date";
    case kMethodMiddleName:
        return "middle name";
    case kMethodGenericString:
        return "generic string";
    case kMethodZipCode:
        return "zip code";
    case kMethodConfirmation:
        return kind == ReportKind::Linkage ? "confirmation" : other;
    default:
        return other;
    }
}

namespace {
// "Cutoff Value=" and the cutoff times L with 1 decimal.
std::string CutoffLine(int numLink) {
    // The cutoff is kept per linking field: 0.5 with 5 fields prints as 2.5.
    return "Cutoff Value=" + FixedText(Settings().cutoff * numLink, 1);
}
} // namespace

void WriteTitleBlock(ReportFile& file, ReportKind kind, const std::tm& started) {
    const EngineSettings& s = Settings();
    const bool linkage = kind != ReportKind::Dedup;
    // The title follows the exact kind, but the "File 1 = " label below is common to both linkage
    // kinds. LinkageBest therefore pairs the 2.0 title with the linkage label.
    file.Right(kind == ReportKind::Linkage ? "Output from Veltro Version 3.0 "
                                           : "Output from Veltro Version 2.0 ",
               60);
    file.Text(ReportTimeStamp(started));
    file.EndLine();
    file.EndLine();
    file.Line(s.configFile);
    file.Text(linkage ? "File 1 = " : "Data = ");
    if (s.tabardDatabase == 1 && s.subsetting == 1) {
        file.Line("all patients where dxdate between " + s.lowDxdate + " and " + s.highDxdate);
    } else {
        file.Line(s.fileName);
    }
    file.Line("Number of Records = " + std::to_string(s.rows));
}

void WriteLinkingProcess(ReportFile& file, ReportKind kind, int numLink) {
    file.Right("Linking Process", 60);
    file.EndLine();
    if (Settings().compMprob != 1) {
        file.Line("Direct method is employed");
    } else {
        file.Line(kind != ReportKind::Dedup ? "Indirect method Is employed" : "Indirect method is employed");
    }
    file.Line(CutoffLine(numLink));
    file.EndLine();
}

void WriteLeadingHeaderCells(ReportFile& file, ReportKind kind) {
    // These widths must stay equal to those in WriteLeadingCells, or the headings no longer stand
    // over their columns.
    file.Right("Linkage ID", 10);
    file.Tab();
    if (kind == ReportKind::LinkageBest) {
        file.Right("File", 4);
    } else {
        file.Right("Set ID", 6);
    }
    file.Tab();
    file.Right("Record #", 8);
    file.Tab();
}

void WriteLeadingCells(ReportFile& file, std::int64_t linkageId, std::int32_t setId, std::uint32_t record,
                       ReportKind kind) {
    file.Right(linkageId, 10);
    file.Tab();
    file.Right(setId, kind == ReportKind::LinkageBest ? 4 : 6);
    file.Tab();
    // Records are counted from 0 inside and from 1 in the report. Widening before the addition
    // keeps the largest 32-bit number from wrapping to 0.
    file.Right(static_cast<std::int64_t>(record) + 1, 8);
    file.Tab();
}

void WriteValueCell(ReportFile& file, std::string_view value, std::int64_t width, std::int32_t dateFormat) {
    if (dateFormat == 1) {
        file.Cell(DenormalizeDate(value, 1), width);
    } else {
        file.Cell(value, width);
    }
}

void WriteTrailingHeaderCells(ReportFile& file) {
    file.Right("Class", 6);
    file.Tab();
    file.Right("Score", 6);
    file.EndLine();
    file.EndLine();
}

void WriteTrailingCells(ReportFile& file, int pairClass, double score) {
    file.Right(pairClass, 6);
    file.Tab();
    file.Right(score, 1, 6);
    file.EndLine();
    file.EndLine();
}

std::int64_t CellWidth(const FieldDesc& field, bool file2) {
    // A negative cell length means none is set and falls back to the field length; 0 counts as
    // set. A 9-character name with cell length -1 and length 8 gives a width of 9.
    const std::int32_t cell = file2 ? field.cellLen0 : field.cellLen;
    const std::int32_t len = cell >= 0 ? cell : file2 ? field.len0 : field.len;
    return std::max<std::int64_t>(static_cast<std::int64_t>((file2 ? field.name0 : field.name).size()), len);
}

void WriteHeaderTail(ReportFile& file, ReportKind kind, const ReportFields& counts, std::size_t numPairs) {
    const EngineSettings& s = Settings();
    file.Line("Field for Blocking");
    for (int f = 0; f < counts.nb; ++f) {
        file.Line(s.fields[f].name);
    }
    // Linking fields that also serve for blocking are listed after the blocking-only ones.
    for (int k = 0; k < counts.numLink; ++k) {
        if (s.fields[counts.nb + k].blocking == 1) {
            file.Line(s.fields[counts.nb + k].name);
        }
    }
    file.EndLine();

    file.Right("Matching Parameters", 60);
    file.EndLine();
    file.Right("Matching Field", 25);
    file.Text(" ");
    file.Right("m-prob", 8);
    file.Text(" ");
    file.Right("u-prob", 8);
    file.Text(" ");
    file.Right("agree", 10);
    file.Text(" ");
    file.Right("disagree", 10);
    file.Right("matching method", 20);
    file.EndLine();
    for (int k = 0; k < counts.numLink; ++k) {
        const MatchFieldParams& p = s.matchParams[k];
        file.Right(s.fields[counts.nb + k].name, 25);
        file.Text(" ");
        file.Right(FixedText(p.m, 5), 8);
        file.Text(" ");
        file.Right(FixedText(p.u, 5), 8);
        file.Text(" ");
        // The weights are log3(m/u) and log3((1-m)/(1-u)): m 0.9 and u 0.1 give 2.00000 and
        // -2.00000. With u at 0 or m at 1 a weight can become infinite, which FixedText prints as
        // "inf" or "-inf".
        file.Right(FixedText(std::log(p.m / p.u) * kLog3Factor, 5), 10);
        file.Text(" ");
        file.Right(FixedText(std::log((1 - p.m) / (1 - p.u)) * kLog3Factor, 5), 10);
        file.Text(" ");
        file.Right(MethodName(kind, k), 20);
        file.EndLine();
    }
    if (kind == ReportKind::Dedup) {
        file.Line(CutoffLine(counts.numLink));
    }
    file.EndLine();

    for (std::string_view line : kGlossary) {
        file.Line(line);
    }
    file.EndLine();

    file.Right("  Match Report", 60);
    file.EndLine();
    // This text is longer than 60 characters, so Right writes it whole without padding.
    file.Right("Sorted by score descently (higher score, higher likelihood of being a matched pair)", 60);
    file.EndLine();
    file.Right("Number of Matched Pairs =", 60);
    file.Right(static_cast<std::int64_t>(numPairs), 8);
    file.EndLine();
    file.EndLine();
}

// Pairs in one run of a report's lines formatted on another thread (two rounds of runs are held at once).
constexpr std::int64_t kReportPairsPerRun = 1024;
// The lower limit for a run, so that small reports are not cut into runs of a few pairs.
constexpr std::int64_t kReportPairsPerRunLeast = 64;
constexpr std::int64_t kReportRounds = 16;

void WritePairsInOrder(ReportFile& file, std::int64_t count,
                       const std::function<void(ReportFile& out, std::int64_t p)>& writePair) {
    WorkerPool pool(ScoringThreadCount());
    // With one thread the lines go straight into the report and no buffers are needed.
    if (pool.size() == 1) {
        for (std::int64_t p = count - 1; p >= 0; --p) {
            writePair(file, p);
        }
        return;
    }
    // Each round's runs are formatted on the pool while the calling thread, as part 0, first writes out the
    // runs of the round before.
    const std::int64_t runs = 2 * static_cast<std::int64_t>(pool.size());
    // Two sets of buffers let one round be written while the next is formatted. These ReportFile
    // objects are not opened, so they just gather text.
    std::vector<ReportFile> gathered[2] = {std::vector<ReportFile>(static_cast<std::size_t>(runs)),
                                           std::vector<ReportFile>(static_cast<std::size_t>(runs))};
    const auto writeOut = [&file](std::vector<ReportFile>& round) {
        for (ReportFile& out : round) {
            file.Lines(out.Gathered());
            // Clearing keeps the allocated memory for the buffer's next round.
            out.Clear();
        }
    };
    // A small report still takes some rounds, so that little is left to write once the last is formatted.
    const std::int64_t perRun =
        std::clamp<std::int64_t>(count / (runs * kReportRounds), kReportPairsPerRunLeast, kReportPairsPerRun);
    // With 4 threads there are 8 runs: 100000 pairs give 781 per run and 6248 per round, while
    // 1000 pairs give 7, raised to 64, and 512 per round.
    const std::int64_t round = runs * perRun;
    std::size_t current = 0;
    bool waiting = false; // the other round's runs are formatted and not yet written
    for (std::int64_t top = count; top > 0; top -= round) {
        const std::int64_t bottom = std::max<std::int64_t>(top - round, 0);
        std::atomic<std::int64_t> next{0};
        std::vector<ReportFile>& formatting = gathered[current];
        // The callback runs on several threads at once, so it must write to the buffer it is
        // handed and change no unguarded shared state. The flags and the buffer index change after
        // the round has ended, which lets the parts read them without a lock.
        pool.RunShared([&](unsigned part) {
            // Just this part touches the report during a round, so the file needs no lock. It
            // joins the formatting once the earlier round is out.
            if (part == 0 && waiting) {
                writeOut(gathered[1 - current]);
            }
            for (std::int64_t run = next++; run < runs; run = next++) {
                ReportFile& out = formatting[static_cast<std::size_t>(run)];
                // Neighbouring runs share a bound, so no position is lost or doubled. For top 100,
                // bottom 0 and 8 runs, run 0 covers 99 down to 88 and run 1 covers 87 down to 75.
                // When a round has fewer positions than runs, some runs stay empty.
                const std::int64_t from = top - (top - bottom) * run / runs;
                const std::int64_t to = top - (top - bottom) * (run + 1) / runs;
                for (std::int64_t p = from - 1; p >= to; --p) {
                    writePair(out, p);
                }
            }
        });
        waiting = true;
        current = 1 - current;
    }
    // The last round has no successor to write it out. With a count of 0 no round was formatted
    // and nothing is written.
    if (waiting) {
        writeOut(gathered[1 - current]);
    }
}

} // namespace corvane
