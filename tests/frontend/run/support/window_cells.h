/*
 * Builds from a MatchSetting the state a configuration window would hold, so that tests can hand
 * settings over without opening the window. Window copies the single values and has Grid build the
 * tables; Grid splits the comma-separated lists and looks each item up by name in its file's full
 * item list, whose index then selects the sequence number, start and length. The object keeps only
 * a reference, so the settings must outlive it, and each call to Window reads their current
 * values.
 */
#pragma once

#include "frontend/core/match_setting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/run/handover.h"

#include <string>
#include <vector>

namespace veltro::test_support {

// The grids a configuration window fills from `s` when it loads, when no data-item table entry is known:
// items in their columns, "0" for start, length and role, then the sequence numbers, start positions and
// lengths that the files' item lists give each row's item (the first field's for an unknown item).
class WindowCells {
public:
    explicit WindowCells(const MatchSetting& s) : s_(s) {}

    RunWindowState Window(RunKind kind, const std::string& configFile) const {
        RunWindowState w;
        w.kind = kind;
        w.dataFile = s_.DataSource();
        // A deduplication has no second file: its path stays empty, and ids0 below gets no rows at
        // all.
        w.dataFile0 = kind == RunKind::Linkage ? s_.DataSource0() : "";
        w.cutoff = s_.cutoffval();
        w.configFile = configFile;
        // The option is the reverse of the setting: 0 when compMprob is on, 1 when it is off.
        w.optcomp = s_.compMprob() ? 0 : 1;
        const std::vector<std::string> none;
        w.blocking = Grid(true, Split(s_.BlkDataItems()), Split(s_.BlkDataItems0()), Split(s_.Phonetic()),
                          none, none, none);
        w.matching = Grid(true, Split(s_.MatchDataItems()), Split(s_.MatchDataItems0()), none,
                          Split(s_.pmatchvals()), Split(s_.MissingVals()), Split(s_.MissingVals0()));
        w.ids = Grid(false, Split(s_.IDDataItems()), none, none, none, none, none);
        if (kind == RunKind::Linkage) {
            // The empty first list is what makes Grid take the File 2 branch.
            w.ids0 = Grid(false, none, Split(s_.IDDataItems0()), none, none, none, none);
        }
        return w;
    }

private:
    static std::vector<std::string> Split(const std::string& text) {
        // The vector gets its full size before SplitText fills it.
        std::vector<std::string> parts(static_cast<size_t>(CountFields(text, ",")));
        SplitText(text, ",", parts);
        return parts;
    }
    // An index past the end gives an empty cell, so lists shorter than the items, or the empty
    // `none`, need no special case.
    static std::string At(const std::vector<std::string>& list, size_t i) {
        return i < list.size() ? list[i] : "";
    }
    // With the items "ID,LASTNAME", LASTNAME gives 1, and a sequence list "1,2" then yields "2". A
    // name that occurs twice gives its first place.
    static size_t Position(const std::vector<std::string>& items, const std::string& name) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == name) {
                return i;
            }
        }
        return 0;
    }

    // One grid: a header row when `header`, a row per item of `items` (File 1) or, for the File 2 ID
    // grid, of `items0`, and the empty entry row.
    GridTable Grid(bool header, const std::vector<std::string>& items, const std::vector<std::string>& items0,
                   const std::vector<std::string>& phonetic, const std::vector<std::string>& letters,
                   const std::vector<std::string>& missing, const std::vector<std::string>& missing0) const {
        const auto data = Split(s_.dataItems());
        const auto data0 = Split(s_.dataItems0());
        const auto seq = Split(s_.fldSeqNums());
        const auto seq0 = Split(s_.fldSeqNums0());
        const auto begin = Split(s_.fldbegin());
        const auto lens = Split(s_.fldlens());
        const auto begin0 = Split(s_.fldbegin0());
        const auto lens0 = Split(s_.fldlens0());
        GridTable grid;
        if (header) {
            // Makes a row of 20 empty cells, not a cell holding 20; the highest column used below
            // is 19.
            grid.emplace_back(20);
        }
        const bool file2Only = items.empty() && !items0.empty();
        const size_t rows = file2Only ? items0.size() : items.size();
        for (size_t k = 0; k < rows; ++k) {
            std::vector<std::string> r(20);
            if (file2Only) {
                const size_t q = Position(data0, items0[k]);
                r[2] = items0[k];
                // In this grid columns 7, 12 and 15 hold File 2's values, whereas in the other
                // branch 7 and 12 belong to File 1 and File 2's number and start move to 17 and
                // 18.
                r[7] = At(seq0, q);
                r[12] = At(begin0, q);
                r[15] = At(lens0, q);
            } else {
                const size_t p = Position(data, items[k]);
                const std::string item0 = At(items0, k);
                // An empty File 2 item counts as unknown as well, so its row gets the numbers of
                // that file's first field.
                const size_t q = Position(data0, item0);
                r[1] = items[k];
                r[2] = items[k];
                r[3] = item0;
                r[4] = At(phonetic, k);
                r[7] = At(seq, p);
                r[8] = At(letters, k);
                r[9] = At(missing, k);
                r[10] = items[k];
                r[11] = items[k];
                // Whether start positions exist decides for the length in column 14 too; the File
                // 2 cells have no such "0" and stay empty when their lists are short.
                r[12] = s_.fldbegin().empty() ? "0" : At(begin, p);
                r[14] = s_.fldbegin().empty() ? "0" : At(lens, p);
                r[15] = At(lens0, q);
                r[16] = "0";
                r[17] = At(seq0, q);
                r[18] = At(begin0, q);
                r[19] = At(missing0, k);
            }
            grid.push_back(r);
        }
        grid.emplace_back(20);
        return grid;
    }

    const MatchSetting& s_;
};

} // namespace veltro::test_support
