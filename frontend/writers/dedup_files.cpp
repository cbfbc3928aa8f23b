/*
 * Turns the true pairs of a deduplication into two text files. dupFinal has computeset number the
 * sets, finds each set's highest score, reduces the pair lines to one a record with getByFirst,
 * and orders records and pairs through index lists, so the lines themselves stay in place. The
 * review is sorted before either file is opened, so a failed write still leaves it sorted.
 */
#include "frontend/writers/dedup_files.h"

#include "frontend/core/options.h"
#include "frontend/core/sorting.h"
#include "frontend/writers/export_files.h"
#include "frontend/writers/set_ids.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <filesystem>
#include <limits>
#include <numeric>

namespace veltro::exports {

// Walks the keys once and keeps a companion whenever the key changes, so equal keys must stand
// together. The loop stops before the last key; otherwise the spare could count as one more run.
// Keys {3, 3, 7, 0} with companions {4, 9, 2, 5} give firsts {4, 2} and count 2.
void getByFirst(std::span<const std::int32_t> keys, std::span<const std::int32_t> companions,
                std::vector<std::int32_t>& firsts, std::int32_t& count) {
    firsts.clear();
    count = 0;
    if (keys.size() <= 1) {
        return;
    }
    firsts.push_back(companions[0]);
    std::int32_t current = keys[0];
    for (size_t j = 1; j + 1 < keys.size(); ++j) {
        if (keys[j] != current) {
            current = keys[j];
            firsts.push_back(companions[j]);
        }
    }
    count = static_cast<std::int32_t>(firsts.size());
}

namespace {

// Values `from` to `to` of a TAB-separated line, with the TABs between them; fewer at the line's end.
std::string_view ValueRange(std::string_view line, int from, int to) {
    const std::string_view first = LineValue(line, from);
    if (first.data() == nullptr || to < from) {
        return {};
    }
    // The second LineValue call starts at value `from`, so its index is counted from there. For a,
    // b, c, d joined by TABs and the range 1 to 2, start is 2, value 1 of the rest is c, and the
    // result is b, TAB, c.
    const size_t start = static_cast<size_t>(first.data() - line.data());
    const std::string_view last = LineValue(line.substr(start), to - from);
    return line.substr(start,
                       static_cast<size_t>(last.data() != nullptr ? last.data() + last.size() - first.data()
                                                                  : line.size() - start));
}

// Comparing canonical paths also catches two spellings of a file that does not exist yet, which
// SameFile cannot match; SameFile in turn catches two links to one existing file.
bool SameName(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    const auto pa = std::filesystem::weakly_canonical(text::FileSystemPath(a), ea);
    const auto pb = std::filesystem::weakly_canonical(text::FileSystemPath(b), eb);
    return a == b || (!ea && !eb && pa == pb) || SameFile(a, b);
}

// Keeps every failure; otherwise says whether a file was written.
void Note(ExportOutcome& result, ExportOutcome next) {
    if (next.result == ExportOutcome::Result::Failed) {
        if (result.result == ExportOutcome::Result::Failed) {
            result.message += "\n" + next.message;
        } else {
            result = std::move(next);
        }
    } else if (next.written() && result.result != ExportOutcome::Result::Failed) {
        result = std::move(next);
    }
}

} // namespace

ExportOutcome dupFinal(ExportReview& review, const std::string& recordsPath, const std::string& pairsPath) {
    if (!recordsPath.empty() && !pairsPath.empty() && SameName(recordsPath, pairsPath)) {
        return ExportOutcome::Failure("The records file and the pairs file are both " + pairsPath +
                                      "; choose two different files.");
    }
    const SetIds sets = computeset(review);
    const std::int32_t n = sets.trueCount;
    const int cols = review.numCols();
    const std::vector<std::string>& lines = sets.trueLines; // 2i and 2i + 1: true pair i, status order

    // The highest score of each set; the true sets are numbered 0 .. n - 1.
    std::vector<double> maxScore(static_cast<size_t>(n), -std::numeric_limits<double>::infinity());
    // The score is the last value of the pair's second record line. Starting from minus infinity
    // lets a set with only negative scores keep its true maximum.
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        double score = 0;
        vb::TryParseDouble(LineValue(lines[2 * i + 1], cols - 1), score);
        double& best = maxScore[static_cast<size_t>(sets.setNumber[i])];
        best = std::max(best, score);
    }

    // Each distinct record once, by its first line among the true pairs, then ordered by Set ID.
    std::vector<std::int32_t> recordNos(2 * static_cast<size_t>(n) + 1, 0);
    std::vector<std::int32_t> linePos(recordNos.size());
    std::iota(linePos.begin(), linePos.end(), 0);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        recordNos[2 * i] = sets.recordA[i];
        recordNos[2 * i + 1] = sets.recordB[i];
    }
    // The sort brings equal record numbers together and carries linePos along, so each number
    // still leads to its line. It ends at 2n - 1 and leaves the spare entry last, as getByFirst
    // needs.
    QuickSortLongs(recordNos, 0, 2 * n - 1, linePos);
    std::vector<std::int32_t> firstPos;
    std::int32_t m = 0;
    getByFirst(recordNos, linePos, firstPos, m);
    std::vector<std::int32_t> setOfRecord(static_cast<size_t>(m) + 1, 0),
        recordOrder(static_cast<size_t>(m) + 1, 0);
    for (size_t j = 0; j < static_cast<size_t>(m); ++j) {
        recordOrder[j] = static_cast<std::int32_t>(j);
        // This Set ID later indexes maxScore, so the number in the line must agree with setNumber
        // and lie within 0 .. n - 1.
        setOfRecord[j] = WholeNumber(LineValue(lines[static_cast<size_t>(firstPos[j])], 1));
    }
    // Afterwards entry j of both arrays describes output row j. Sets {1, 0} become {0, 1} with
    // recordOrder {1, 0}, so the first row is the record that was at index 1, with the maximum of
    // set 0.
    QuickSortLongs(setOfRecord, 0, m - 1, recordOrder);

    // The pairs file lists the true pairs as the review's sort by Set ID orders them.
    const bool byFile1 = gOptions.sortfile1() == -1;
    std::vector<std::int32_t> setKey(static_cast<size_t>(n)), ids(static_cast<size_t>(n));
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        const std::string& key = lines[2 * i + (byFile1 ? 0 : 1)];
        setKey[i] = WholeNumber(LineValue(key, 1));
        ids[i] = WholeNumber(LineValue(key, 0));
    }
    const std::vector<std::int32_t> pairOrder = OrderByKeyThenId(std::move(setKey), ids, 1);
    review.sortPairs(1, 1);

    ExportOutcome result = ExportOutcome::Nothing({});
    // Writes one file whose header names record-line values `firstValue` to numCols - 3 and then `more`.
    auto write = [&](const std::string& path, int firstValue, const char* more, auto&& rows) {
        if (path.empty()) {
            return;
        }
        ExportFile out;
        if (auto failed = out.Open(path)) {
            Note(result, std::move(*failed));
            return;
        }
        std::string& line = out.line();
        // Class and score are the last two values, hence the end at cols - 3: with 7 columns the
        // names cover values up to 4.
        for (int c = firstValue; c <= cols - 3; ++c) {
            line += review.colName(static_cast<std::int16_t>(c + 2));
            line += '\t';
        }
        line += more;
        out.EndLine();
        rows(out, line);
        Note(result, out.Commit());
    };
    write(recordsPath, 1, "Maximum Score", [&](ExportFile& out, std::string& line) {
        for (size_t j = 0; j < static_cast<size_t>(m); ++j) {
            const std::string& record =
                lines[static_cast<size_t>(firstPos[static_cast<size_t>(recordOrder[j])])];
            line += ValueRange(record, 1, cols - 3);
            line += '\t';
            line += vb::FormatNumber(maxScore[static_cast<size_t>(setOfRecord[j])]);
            out.EndLine();
        }
    });
    write(pairsPath, 0, "Class\tScore", [&](ExportFile& out, std::string& line) {
        for (const std::int32_t i : pairOrder) {
            for (const size_t at : {2 * static_cast<size_t>(i), 2 * static_cast<size_t>(i) + 1}) {
                line += lines[at];
                out.EndLine();
            }
        }
    });
    return result;
}

} // namespace veltro::exports
