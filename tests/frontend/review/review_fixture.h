#pragma once

#include "frontend/core/match_setting.h"
#include "frontend/review/review_state.h"
#include "tests/frontend/core/support/recording_dialogs.h"
#include "tests/frontend/core/support/temp_folder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Small reports and reviews for the review's tests.
namespace veltro::review_test {

using test_support::RecordingDialogs;
using test_support::TempProgramFolder;

// A golden file the engine's tests keep in tests/fixtures/engine.
inline std::string Golden(const char* name) {
    std::ifstream in(std::string(VELTRO_FIXTURES_DIR) + "/engine/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One pair of a report: record numbers, Set IDs, the data cells of both lines, class and score.
struct ReportPair {
    int rec1 = 1;
    int rec2 = 1;
    std::vector<std::string> cells1;
    std::vector<std::string> cells2;
    int cls = 5;
    double score = 10.0;
    int set1 = 0;
    int set2 = 0;
};

inline std::string Padded(const std::string& text, int width) {
    return std::string(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, ' ') + text;
}

// A report as the engine writes it: title lines, the configuration path on line 3, the header with the
// data columns `names`, an empty line, three lines a pair; CR LF line ends.
inline std::string ReportText(const std::string& cfg, const std::vector<std::string>& names,
                              const std::vector<ReportPair>& pairs,
                              const std::string& headerWord = "Linkage") {
    std::string s = "            Output from Veltro\r\n\r\n" + cfg + "\r\nFile 1 = x\r\n\r\n";
    s += headerWord + " ID\tSet ID\tRecord #";
    for (const auto& n : names) {
        s += "\t" + n;
    }
    s += "\t Class\t Score\r\n\r\n";
    int id = 1;
    for (const ReportPair& p : pairs) {
        char score[32];
        std::snprintf(score, sizeof score, "%6.1f", p.score);
        for (int line = 0; line < 2; ++line) {
            s += Padded(std::to_string(id), 10) + "\t" + Padded(std::to_string(line ? p.set2 : p.set1), 6) +
                 "\t" + Padded(std::to_string(line ? p.rec2 : p.rec1), 8);
            for (const auto& c : line ? p.cells2 : p.cells1) {
                s += "\t" + c;
            }
            // File 2's line ends in the class and the score, File 1's in two empty cells.
            s += '\t';
            s += line ? Padded(std::to_string(p.cls), 6) + "\t" + score + "\r\n" : "\t\r\n";
        }
        s += "\r\n";
        ++id;
    }
    return s;
}

// `n` pairs whose data cells are "a<i>" (File 1) and "b<i>" (File 2), record numbers i + 1.
inline std::vector<ReportPair> NumberedPairs(int n) {
    std::vector<ReportPair> pairs;
    pairs.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string number = std::to_string(i);
        pairs.push_back({i + 1, i + 1, {"a" + number}, {"b" + number}, 5, 10.0, 0, 0});
    }
    return pairs;
}

// A configuration of a linkage (or deduplication) of delimited files in the program folder.
inline std::string WriteDelimitedConfig(const TempProgramFolder& folder, bool dedup, int datatype = 3) {
    std::string cfg = "[Data Type]\r\nData Source Type=" + std::to_string(datatype) +
                      "\r\n[General]\r\nDeduplicating=" + (dedup ? "Yes" : "No") +
                      "\r\n[Matching Fields]\r\nData Items=name\r\n[ID Fields]\r\nData Items=id\r\n";
    return folder.Write("run.cfg", cfg);
}

// A review loaded from a report of `pairs` over the data column "name" (two-file loader, lines as read).
inline void LoadFromPairs(ReviewState& review, const TempProgramFolder& folder,
                          const std::vector<ReportPair>& pairs, const std::string& column = "name") {
    const std::string cfg = WriteDelimitedConfig(folder, false, 4);
    const std::string report = folder.Write("report.txt", ReportText(cfg, {column}, pairs));
    ASSERT_TRUE(review.startReportOpening(report));
    ASSERT_TRUE(review.loadDBReport(report, {}));
}

// A review of linkage IDs 300,001 to 600,000, the largest range, over the data column "name", as a view
// holds it: every pair uncertain but the second, true.
inline void FillLargeRange(ReviewState& r, const TempProgramFolder& folder) {
    r.cfgPath = WriteDelimitedConfig(folder, false, 4);
    r.numCols = 6;
    r.numRptCols = 6;
    r.firstID = 300001;
    r.lastID = 600000;
    r.numPairs = 300000;
    r.computePages();
    r.numDisplayed = r.numPairs;
    r.rptColName = {"Score", "Class", "Linkage ID", "Set ID", "Record #", "name", ""};
    r.colName = r.rptColName;
    r.colIndex = r.colIndex1 = r.colIndex2 = {0, 1, 2, 3, 4, 5, 0};
    r.colWidth.assign(7, 960);
    r.colHide.assign(7, false);
    r.colFormat.assign(7, 0);
    r.colSort.assign(8, -1);
    r.headerText = {"", "Score", "Class", "Linkage ID", "Set ID", "Record #", "name"};
    r.headerPicture.assign(7, SortPicture::None);
    r.pairStatus.assign(300001, 3);
    r.pairStatus[1] = 1;
    r.pairLines.resize(600001);
    for (size_t k = 0; k < 300000; ++k) {
        const std::string id = std::to_string(300001 + k);
        r.pairLines[2 * k] = id + "\t0\t1\ta\t\t";
        r.pairLines[2 * k + 1] = id + "\t0\t2\tb\t5\t9.0";
    }
}

} // namespace veltro::review_test
