/*
 * Checks one run's settings and window grids and passes them to the engine through a long sequence
 * of setter calls. Send builds a Sender, whose Run splits the settings lists, tests counts and
 * limits, calls initSetting and then sends fields, cutoff, methods, weights, files and names. The
 * steps share running field numbers and values stored in the settings, so their order matters. A
 * Refusal thrown on the way becomes a Refused outcome and an exception a Trapped one. Neither
 * takes back calls already made, so the engine may then hold part of a configuration.
 */
#include "frontend/run/handover.h"

#include "frontend/core/date_format.h"
#include "frontend/core/sorting.h"
#include "frontend/core/text_helpers.h"
#include "platform/com/bstr.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

namespace veltro {

namespace {

constexpr int kListSize = 51;    // entries of a split list of blocking or matching rows
constexpr int kIdListSize = 601; // entries of a split ID list
constexpr int kMissingSize = 6;  // parts of one row's missing values

// Limits of the engine's fixed tables.
constexpr int kMaxFields = 50;
constexpr int kMaxMissing = 5;
constexpr int kMaxSharedRows = 12;

// Thrown to stop the hand-over with a message for the user. It does not derive from
// std::exception, so Send needs a handler of its own for it. The one refusal with a nonzero beeps
// is that of too many blocking variables in a deduplication, with 3.
struct Refusal {
    std::string text;
    int beeps = 0;
};

// A settings list split at `delimiter` into at least `size` entries; the parts past the count stay empty.
// A list longer than the grids hold is split whole, so that the checks refuse it by its count.
struct List {
    List(std::string_view text, std::string_view delimiter, int size)
        : entries(static_cast<size_t>(std::max(size, CountFields(text, delimiter)))) {
        count = SplitText(text, delimiter, entries);
    }
    // An index from count up to the end of entries reads an empty string, so a matching row
    // without a letter or missing values can be looked up without a test of its own.
    const std::string& operator[](long long i) const {
        return vb::At(std::span<const std::string>(entries), i);
    }
    std::vector<std::string> entries;
    // The number of parts the text held. Loops stop here and not at entries.size(), which includes
    // the empty fill.
    int count = 0;
};

// Has no empty fill entries, unlike List, so a search with Contains cannot find an empty item in
// the padding.
std::vector<std::string> SplitAll(const std::string& text) {
    std::vector<std::string> parts(static_cast<size_t>(CountFields(text, ",")));
    SplitText(text, ",", parts);
    return parts;
}

bool Contains(std::span<const std::string> list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The row is range-checked, but a column past the end of its row reads as empty, so short rows are
// allowed. The static string keeps the returned reference valid. Blocking and matching rows are
// read from grid row 1 on, ID rows from grid row 0.
const std::string& Cell(const GridTable& grid, int row, int col) {
    static const std::string empty;
    vb::CheckIndex(row, 0, static_cast<long long>(grid.size()) - 1);
    const auto& cells = grid[static_cast<size_t>(row)];
    return col < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(col)] : empty;
}

// A VbError raised by the conversion is not caught in the sending steps; it ends the hand-over as
// a Trapped outcome.
INT Long(const GridTable& grid, int row, int col) {
    return vb::CLng(Cell(grid, row, col));
}

// The fallback for a matching field's base number when its grid gives none. These numbers are not
// the method codes of MethodCode: "S" is 1 here and 4 there.
int MethodRole(const std::string& letter) {
    if (letter == "S")
        return 1;
    if (letter == "W")
        return 2;
    if (letter == "J")
        return 3;
    if (letter == "D")
        return 4;
    if (letter == "M")
        return 5;
    return 0;
}

// The engine's method code of a letter; any other letter is 0.
int MethodCode(const std::string& letter) {
    // "E" and "V" share the 0 that an unknown letter also gets, so the code alone does not mark a
    // "V" row; SendMethodsAndFlags flags it separately with isFldVmatch.
    static const std::pair<const char*, int> codes[] = {{"E", 0}, {"G", 7}, {"M", 6}, {"S", 4}, {"J", 3},
                                                        {"W", 2}, {"D", 5}, {"C", 9}, {"Z", 8}, {"V", 0}};
    for (const auto& [l, code] : codes) {
        if (letter == l) {
            return code;
        }
    }
    return 0;
}

// The m-probability a row gets when the user gave none: by method, then by the File 1 item.
double DefaultM(const std::string& letter, const std::string& item) {
    double m = 0.95;
    if (letter == "M" || letter == "W") {
        m = 0.97;
    } else if (letter == "J" || letter == "D") {
        m = 0.96;
    } else if (letter == "S") {
        m = 0.98;
    }
    // The item overrides the method, whatever its case: letter "W" on item "Race1" starts at 0.97
    // and ends at 0.99. "SEX" must be the whole item, while "RACE" need only begin it. The
    // comparison from position 0 is also valid for an item shorter than four characters.
    const std::string upper = vb::UCaseAscii(item);
    if (upper == "SEX") {
        m = 0.998;
    }
    if (upper.compare(0, 4, "RACE") == 0) {
        m = 0.99;
    }
    return m;
}

// An empty path matches nothing. weakly_canonical resolves links in the part of a path that
// exists, so a report that is not written yet can still be compared. If either path cannot be
// resolved, both are compared as normalized text instead.
bool SameFile(const std::string& a, const std::string& b) {
    const std::string pa = text::FileSystemPath(a);
    const std::string pb = text::FileSystemPath(b);
    if (a.empty() || b.empty() || pa.empty() || pb.empty()) {
        return false;
    }
    std::error_code ea;
    std::error_code eb;
    const auto ca = std::filesystem::weakly_canonical(pa, ea);
    const auto cb = std::filesystem::weakly_canonical(pb, eb);
    return !ea && !eb
               ? ca == cb
               : std::filesystem::path(pa).lexically_normal() == std::filesystem::path(pb).lexically_normal();
}

// One hand-over: the window, the settings lists and the running engine field number.
class Sender {
public:
    // Keeps references, so the engine, the settings and the window must outlive the object. n_ and
    // defaultM_ grow during Run and are not reset, so each hand-over takes a new Sender.
    Sender(ICallbackServer& engine, MatchSetting& s, const RunWindowState& w)
        : e_(engine), s_(s), w_(w), link_(w.kind == RunKind::Linkage) {}

    void Run() {
        // A deduplication sends its date range here, ahead of the checks; a linkage sends it from
        // SendFile1.
        if (!link_ && s_.datatype() == 4) {
            SendSubsetting();
        }
        if (link_ && (w_.dataFile.empty() || w_.dataFile0.empty())) {
            throw Refusal{"Please specify the data file"};
        }
        const List ids(s_.IDDataItems(), ",", kIdListSize);
        const List ids0(link_ ? s_.IDDataItems0() : "", ",", kIdListSize);
        const List blocking(s_.BlkDataItems(), ",", kListSize);
        const List matching(s_.MatchDataItems(), ",", kListSize);
        const List letters(s_.pmatchvals(), ",", kListSize);
        CheckNameMethods(letters, matching.count);
        const List matching0(link_ ? s_.MatchDataItems0() : "", ",", kListSize);
        // A linkage counts its matching rows by the File 2 list, a deduplication by its single
        // list. CheckCounts, CheckLimits and the field steps rely on m_, so it is set before them.
        m_ = link_ ? matching0.count : matching.count;
        if (link_) {
            SendSharedItems(matching, matching0);
        }
        const List phonetic(s_.Phonetic(), ",", kListSize);
        CheckCounts(blocking.count);
        CheckLimits(blocking, matching, phonetic, ids.count, ids0.count);

        // The count and limit checks are over before the first field is sent. The cutoff, data
        // items and data files are tested later, between the calls, so a refusal can still come
        // after this point.
        e_.initSetting();
        e_.getNumLinkFlds(m_);
        // These four steps number the fields in one sequence and cannot change places. With 1
        // phonetic, 2 blocking-only and 4 matching fields, the phonetic one is 0, the
        // blocking-only ones are 1 and 2, the matching ones 3 to 6, and the IDs start at 7.
        SendPhoneticFields(phonetic, blocking.count);
        SendBlockingOnlyFields(blocking, matching, phonetic);
        SendMatchingFields(blocking, matching, phonetic);
        SendIdFields(ids.count, ids0.count);
        SendCutoff();
        SendMethodsAndFlags();
        // Reads defaultM_ and the weights and method codes that SendMethodsAndFlags has just
        // stored, so it must come after it.
        SendWeightsAndMissingValues();
        SendFile1();
        if (link_) {
            SendFile2();
        }
        SendNames();
    }

private:
    // The names must match exactly. Any other text, an empty one too, makes the row block on its
    // plain value.
    static bool Phonetic(const std::string& system) { return system == "Soundex" || system == "NYSIIS"; }

    // Converts UTF-8 to UTF-16 for one setter call. The wide string is destroyed on return, so the
    // pointer handed over is valid only during the call.
    void Text(HRESULT (ICallbackServer::*op)(BSTR), const std::string& value) {
        const std::u16string wide = com::Utf8ToUtf16(value);
        (e_.*op)(wide.c_str());
    }
    void Text(HRESULT (ICallbackServer::*op)(INT, BSTR), INT n, const std::string& value) {
        const std::u16string wide = com::Utf8ToUtf16(value);
        (e_.*op)(n, wide.c_str());
    }

    void SendSubsetting() {
        if (s_.subsetting()) {
            e_.isSubsetting(1);
            Text(&ICallbackServer::getLowDxdate, s_.dxdatefrom());
            Text(&ICallbackServer::getHighDxdate, s_.dxdateto());
        } else {
            // With subsetting off the engine gets the 0 alone; the two dates in the settings are
            // not sent.
            e_.isSubsetting(0);
        }
    }

    static void CheckNameMethods(const List& letters, int rows) {
        int w = 0;
        int j = 0;
        // Rows past the letters have none; the count checks refuse more rows than the grids hold.
        for (int i = 0; i < std::min(rows, letters.count); ++i) {
            w += letters[i] == "W";
            j += letters[i] == "J";
        }
        // One "W" and one "J" together pass; a second of either is refused.
        if (w > 1 || j > 1) {
            throw Refusal{
                "The matching methods Last Name and First Name can be used only once, respectively"};
        }
    }

    // The positions of the matching rows whose items one file shares, each position once.
    static std::vector<int> SharedRows(const List& items) {
        std::vector<std::string> keys(items.entries);
        std::vector<std::int32_t> rows(keys.size());
        // rows starts as 0, 1, 2 and so on and is sorted along with keys, so afterwards rows[k] is
        // the original position of keys[k]. For the items A, B, A the two A keys become neighbours
        // and the result holds positions 0 and 2. Sorting a copy leaves the settings list in its
        // order.
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i] = static_cast<std::int32_t>(i);
        }
        QuickSortStrings(keys, 0, items.count - 1, rows);
        std::vector<int> shared;
        // Three equal items make two neighbouring pairs with the middle row in both; the search
        // keeps that row from being listed twice.
        const auto add = [&](int row) {
            if (std::find(shared.begin(), shared.end(), row) == shared.end()) {
                shared.push_back(row);
            }
        };
        for (int k = 0; k + 1 < items.count; ++k) {
            if (vb::UCaseAscii(keys[static_cast<size_t>(k)]) ==
                vb::UCaseAscii(keys[static_cast<size_t>(k + 1)])) {
                add(rows[static_cast<size_t>(k)]);
                add(rows[static_cast<size_t>(k + 1)]);
            }
        }
        return shared;
    }

    // The engine takes out all but one weight of the rows that share an item, so each row must be listed
    // once; its table holds 12 rows.
    void SendSharedItems(const List& matching, const List& matching0) {
        std::vector<int> list = SharedRows(matching);
        // A row may share its item in one file and not in the other, so the rows of both files are
        // merged. The limit applies to the merged list.
        for (int row : SharedRows(matching0)) {
            if (std::find(list.begin(), list.end(), row) == list.end()) {
                list.push_back(row);
            }
        }
        if (list.size() > kMaxSharedRows) {
            throw Refusal{"A maximum of 12 matching variables can share data items"};
        }
        // The size is sent even when it is 0; then no rows follow.
        e_.getSizeArray1Match(static_cast<INT>(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            e_.getArray1(static_cast<INT>(i), list[i]);
        }
    }

    // After this check there are 1 to 5 blocking rows and 1 to 15 matching rows. That keeps row
    // lookups inside the 51 entries of the split lists and the division by m_ in SendCutoff
    // defined.
    void CheckCounts(int nBlk) const {
        if (nBlk > 5) {
            throw Refusal{"A maximum of  5 variables are allowed for blocking", link_ ? 0 : 3};
        }
        if (nBlk == 0) {
            throw Refusal{"Please select at least 1 variable for blocking"};
        }
        if (m_ == 0) {
            throw Refusal{"Please select at least 1 variable for linking"};
        }
        if (m_ > 15) {
            throw Refusal{"A maximum of  15 variables are allowed for linking"};
        }
    }

    // The first matching row whose File 1 item is the blocking row's, or -1.
    int PhoneticSource(int blockRow) const {
        // List row i stands in grid row i + 1. A linkage ignores blanks around the items, while a
        // deduplication compares them exactly.
        const std::string& item = Cell(w_.blocking, blockRow + 1, 2);
        for (int j = 0; j < m_; ++j) {
            const std::string& candidate = Cell(w_.matching, j + 1, 2);
            if (link_ ? vb::Trim(candidate) == vb::Trim(item) : candidate == item) {
                return j;
            }
        }
        return -1;
    }

    // True for a blocking row that needs an engine field for its plain value. A row that is also a
    // matching row gets none; SendMatchingFields marks the matching field as blocking instead.
    // CheckLimits and SendBlockingOnlyFields both decide by this method, so the number of fields
    // checked is the number sent.
    bool BlockingOnly(const List& blocking, const List& matching, const List& phonetic, int i) const {
        if (Phonetic(phonetic[i])) {
            return false;
        }
        for (int j = 0; j < m_; ++j) {
            if (matching[j] == blocking[i]) {
                return false;
            }
        }
        return true;
    }

    // Limits the engine does not test: past them its tables overflow and a run reads stale settings.
    void CheckLimits(const List& blocking, const List& matching, const List& phonetic, int nId, int nId0) {
        int fields = 0;
        for (int i = 0; i < blocking.count; ++i) {
            if (Phonetic(phonetic[i])) {
                if (PhoneticSource(i) < 0) {
                    throw Refusal{vb::Trim(Cell(w_.blocking, i + 1, 2)) +
                                  " must also be a matching variable to block on its phonetic code"};
                }
                ++fields;
            } else if (BlockingOnly(blocking, matching, phonetic, i)) {
                ++fields;
            }
        }
        // ID k of File 1 and ID k of File 2 share one field number, so the longer ID list counts
        // and not the sum. With 2 phonetic, 1 blocking-only and 15 matching fields, 32 IDs make
        // exactly 50 and pass; 33 are refused.
        if (fields + m_ + std::max(nId, nId0) > kMaxFields) {
            throw Refusal{"A maximum of 50 fields can be handed to the engine"};
        }
        const List missing(s_.MissingVals(), ",", kListSize);
        const List missing0(s_.MissingVals0(), ",", kListSize);
        const List items0(s_.MatchDataItems0(), ",", kListSize);
        for (int i = 0; i < m_; ++i) {
            // The parts of a "D" row are day, month, year and format, which SendMissingValues
            // packs into one value, so the limit of five does not apply to them.
            if (Cell(w_.matching, i + 1, 8) == "D") {
                continue;
            }
            if (CountFields(missing[i], ";") > kMaxMissing) {
                throw Refusal{"A maximum of 5 missing values is allowed for " + matching[i]};
            }
            if (link_ && CountFields(missing0[i], ";") > kMaxMissing) {
                throw Refusal{"A maximum of 5 missing values is allowed for " + items0[i]};
            }
        }
        CheckFileDescriptions();
        CheckUserM(matching);
        CheckReportPath();
    }

    // A delimited file's items and column numbers pair up one to one, and its delimiter is one character of
    // a line. A configuration file can hold anything there: a list shifted by an item, or a column number
    // that no line reaches, would link the wrong columns without a word.
    // A fixed-width file's items, start positions and lengths pair up likewise: a list shifted by an item
    // (a name with a comma in it, in a configuration saved so) cuts items from the wrong positions.
    void CheckFileDescriptions() const {
        if (s_.datatype() == 3) {
            CheckColumns("[Fields]", s_.dataItems(), s_.fldSeqNums());
            CheckDelimiter("[NAACCR Delimited File]", s_.delimiter());
        }
        if (s_.datatype() == 2) {
            CheckPositions("[Fields]", s_.dataItems(), s_.fldbegin(), s_.fldlens());
        }
        if (link_ && s_.dataType0() == 3) {
            CheckColumns("[Client Fields]", s_.dataItems0(), s_.fldSeqNums0());
            CheckDelimiter("[Client]", s_.Delimiter0());
        }
        if (link_ && s_.dataType0() == 2) {
            CheckPositions("[Client Fields]", s_.dataItems0(), s_.fldbegin0(), s_.fldlens0());
        }
    }

    static void CheckPositions(const std::string& section, const std::string& items,
                               const std::string& starts, const std::string& lengths) {
        const int nItems = CountFields(items, ",");
        for (const auto& [list, key, what] : {std::tuple{&starts, "Field Start", "start positions"},
                                              std::tuple{&lengths, "Field Length", "lengths"}}) {
            const int n = CountFields(*list, ",");
            // Only the counts are compared; the positions and lengths themselves are not parsed
            // here. Two items with one start position give "[Fields] Data Items holds 2 items and
            // [Fields] Field Start 1 start positions: each item needs one".
            if (n != nItems) {
                throw Refusal{section + " Data Items holds " + std::to_string(nItems) + " items and " +
                              section + " " + key + " " + std::to_string(n) + " " + what +
                              ": each item needs one"};
            }
        }
    }

    static void CheckColumns(const std::string& section, const std::string& items,
                             const std::string& numbers) {
        const int nItems = CountFields(items, ",");
        const int nNumbers = CountFields(numbers, ",");
        if (nItems != nNumbers) {
            throw Refusal{section + " Data Items holds " + std::to_string(nItems) + " items and " + section +
                          " SeqNums " + std::to_string(nNumbers) + " column numbers: each item needs one"};
        }
        for (const std::string& number : SplitAll(numbers)) {
            std::int32_t column = 0;
            try {
                column = vb::CLng(number);
            } catch (const vb::VbError&) {
                // A text that is no number becomes 0, which the range test below refuses. The user
                // then reads which section and which text is wrong instead of a trapped conversion
                // error.
                column = 0;
            }
            if (column < 1 || column > kMaxDelimitedColumns) {
                throw Refusal{section + " SeqNums holds " + number +
                              ": a column number must be a whole number from 1 to " +
                              std::to_string(kMaxDelimitedColumns)};
            }
        }
    }

    // The engine splits lines at one byte; a line end never falls inside a line.
    static void CheckDelimiter(const std::string& section, std::int32_t code) {
        if (code < 1 || code > 255 || code == '\n' || code == '\r') {
            throw Refusal{section + " Delimiter holds " + std::to_string(code) +
                          ": a delimiter must be a character code from 1 to 255, not 10 or 13"};
        }
    }

    void CheckUserM(const List& matching) const {
        const List user(s_.Mweights(), ",", kListSize);
        // The list is tested only when it will be used: SendMethodsAndFlags likewise takes it only
        // with the user's choice on and one weight for each matching row.
        if (!s_.userM_prob() || user.count != m_) {
            return;
        }
        for (int i = 0; i < m_; ++i) {
            double m = 0;
            // Written as a negated range so that a NaN is refused too; it would slip past a test
            // for m < 0 or m > 1.
            if (!vb::TryParseDouble(user[i], m) || !(m >= 0 && m <= 1)) {
                throw Refusal{"[Matching Fields] M Weights holds " + user[i] + " for " + matching[i] +
                              ": an m-probability must be a number from 0 to 1"};
            }
        }
    }

    void CheckReportPath() const {
        std::vector<std::string> reports{s_.reportName()};
        // A linkage also writes a non-match report, whose derived name must not hit an input
        // either. NonmatchName throws for a name under four characters, hence the size test.
        if (link_ && s_.reportName().size() >= 4) {
            reports.push_back(NonmatchName());
        }
        std::vector<std::string> inputs{w_.configFile};
        // With type 4 this box is sent as the data source and not as a file name, so it is not
        // compared with the report.
        if (s_.datatype() != 4) {
            inputs.push_back(w_.dataFile);
        }
        if (link_) {
            inputs.push_back(w_.dataFile0);
        }
        for (const std::string& report : reports) {
            for (const std::string& input : inputs) {
                if (SameFile(report, input)) {
                    throw Refusal{"The report file must not be a data file or the configuration file"};
                }
            }
        }
    }

    std::string NonmatchName() const {
        const std::string& report = s_.reportName();
        if (report.size() < 4) {
            throw vb::VbError(vb::kInvalidProcedureCall);
        }
        // Cuts the last four characters by length, without looking for a dot: "run.txt" becomes
        // "run_Nonmatch.txt".
        return report.substr(0, report.size() - 4) + "_Nonmatch.txt";
    }

    // An item whose sequence number or start position comes from its file's item list must be on it: any
    // other takes the first field's.
    void CheckItem(const GridTable& grid, int row, int itemCol, int nameCol, bool file2) {
        const std::string& items = file2 ? s_.dataItems0() : s_.dataItems();
        const bool fromList = file2 ? s_.dataType0() == 3 || !s_.fldbegin0().empty()
                                    : s_.datatype() == 3 || (s_.datatype() < 3 && !s_.fldbegin().empty());
        // A file that is not delimited and has no stored start positions takes no location from
        // the item list, so there is nothing to look up and the row passes.
        if (!fromList) {
            return;
        }
        std::vector<std::string>& list = file2 ? items0_ : items_;
        // Each file's list is split at the first row that needs it and kept for the later ones;
        // the item lists do not change during a hand-over.
        if (list.empty()) {
            list = SplitAll(items);
        }
        const std::string& item = Cell(grid, row, itemCol);
        // The row also passes when its settings name, in nameCol, is on the list. A nameCol of -1
        // means that the grid has no such column for this file.
        if (Contains(list, item) || (nameCol >= 0 && Contains(list, Cell(grid, row, nameCol)))) {
            return;
        }
        throw Refusal{item + " is not a data item of " +
                      (!link_  ? "the data file"
                       : file2 ? "File 2"
                               : "File 1")};
    }

    // A delimited File 1 is located by the column number in grid column 7, types below 3 by the
    // start position in column 12. From type 4 on nothing is sent, and the item is not looked up.
    void File1Location(const GridTable& grid, int row, int nameCol, INT n) {
        if (s_.datatype() == 3) {
            CheckItem(grid, row, 2, nameCol, false);
            e_.getfldSeqNum(n, Long(grid, row, 7));
        } else if (s_.datatype() < 3) {
            CheckItem(grid, row, 2, nameCol, false);
            e_.getFldPos(n, Long(grid, row, 12));
        }
    }

    // File 1 location, File 2 location and length, File 1 length of a blocking-only or matching field.
    void Locations(const GridTable& grid, int row, int nameCol, INT n) {
        File1Location(grid, row, nameCol, n);
        if (link_) {
            CheckItem(grid, row, 3, -1, true);
            if (s_.dataType0() != 3) {
                e_.getFldPos0(n, Long(grid, row, 18));
                e_.getFldLen0(n, Long(grid, row, 15));
            } else {
                // A delimited File 2 is given the length in column 14, the same one that is sent
                // for File 1 below; column 15 is read only for the other types.
                e_.getfldSeqNum0(n, Long(grid, row, 17));
                e_.getFldLen0(n, Long(grid, row, 14));
            }
        }
        e_.getFldLen(n, Long(grid, row, 14));
    }

    // From type 4 on the field is named by grid column 11; below that the name is the item in
    // column 2, the one CheckItem looks up.
    const std::string& File1Name(const GridTable& grid, int row) const {
        return Cell(grid, row, s_.datatype() >= 4 ? 11 : 2);
    }

    void SendPhoneticFields(const List& phonetic, int nBlk) {
        for (int i = 0; i < nBlk; ++i) {
            if (!Phonetic(phonetic[i])) {
                continue;
            }
            const int row = i + 1;
            File1Location(w_.blocking, row, 1, n_);
            if (link_) {
                CheckItem(w_.blocking, row, 3, -1, true);
                if (s_.dataType0() == 3) {
                    e_.getfldSeqNum0(n_, Long(w_.blocking, row, 17));
                } else {
                    e_.getFldPos0(n_, Long(w_.blocking, row, 18));
                }
            }
            // This is the position among the matching rows, counted from 0, and not an engine
            // field number: b_, where the matching fields begin, is still unknown here.
            // CheckLimits has already refused a phonetic row without such a source.
            const int source = PhoneticSource(i);
            if (source >= 0) {
                e_.getPhoneticFldNum(n_, source);
            }
            // Only the two phonetic names get this far, so whatever is not Soundex is NYSIIS.
            // Soundex is sent as type 1 with width 4, NYSIIS as type 2 with width 6, and both
            // files get the same width. Soundex on the item "LastName" gives the field name
            // "soundex on LastName".
            const bool soundex = phonetic[i] == "Soundex";
            const std::string prefix = soundex ? "soundex on " : "NYSIIS on ";
            const INT width = soundex ? 4 : 6;
            e_.getFldTypeCode(n_, soundex ? 1 : 2);
            e_.getFldLen(n_, width);
            Text(&ICallbackServer::getfldname, n_, prefix + Cell(w_.blocking, row, 2));
            e_.isBlocking(n_, 1);
            if (link_) {
                e_.getFldLen0(n_, width);
                Text(&ICallbackServer::getfldname0, n_, prefix + Cell(w_.blocking, row, 3));
            }
            ++n_;
        }
    }

    void SendBlockingOnlyFields(const List& blocking, const List& matching, const List& phonetic) {
        for (int i = 0; i < blocking.count; ++i) {
            if (!BlockingOnly(blocking, matching, phonetic, i)) {
                continue;
            }
            const int row = i + 1;
            Locations(w_.blocking, row, 1, n_);
            e_.getFldBaseNum(n_, Long(w_.blocking, row, 16));
            Text(&ICallbackServer::getfldname, n_, File1Name(w_.blocking, row));
            e_.isBlocking(n_, 1);
            ++n_;
        }
        // n_ is the next free number and so also the count of phonetic and blocking-only fields
        // together. b_ keeps it as the number of the first matching field.
        e_.getNumBlkFldsOnly(n_);
        b_ = n_;
    }

    void SendMatchingFields(const List& blocking, const List& matching, const List& phonetic) {
        for (int j = 0; j < m_; ++j) {
            const int row = j + 1;
            const INT field = b_ + j;
            Locations(w_.matching, row, 10, field);
            const INT role = Long(w_.matching, row, 16);
            // A positive number in grid column 16 wins; with 0 there and the letter "J" the field
            // gets 3 from MethodRole.
            e_.getFldBaseNum(field, role > 0 ? role : MethodRole(Cell(w_.matching, row, 8)));
            Text(&ICallbackServer::getfldname, field, File1Name(w_.matching, row));
            for (int i = 0; i < blocking.count; ++i) {
                // A blocking row with a phonetic code already has a field of its own, so it does
                // not mark the plain matching field as blocking.
                if (!Phonetic(phonetic[i]) && blocking[i] == matching[j]) {
                    e_.isBlocking(field, 1);
                    break;
                }
            }
        }
    }

    void SendIdFields(int nId, int nId0) {
        for (int k = 0; k < nId; ++k) {
            // The File 2 loop below starts again at the same number, so ID k of both files
            // describes one field. When the lists differ in length, the last fields are described
            // for one file only.
            const INT field = b_ + m_ + k;
            File1Location(w_.ids, k, 1, field);
            e_.getFldLen(field, Long(w_.ids, k, 14));
            if (link_) {
                e_.getFldBaseNum(field, Long(w_.ids, k, 16));
            }
            Text(&ICallbackServer::getfldname, field, File1Name(w_.ids, k));
        }
        if (link_) {
            for (int k = 0; k < nId0; ++k) {
                const INT field = b_ + m_ + k;
                CheckItem(w_.ids0, k, 2, -1, true);
                if (s_.dataType0() == 3) {
                    e_.getfldSeqNum0(field, Long(w_.ids0, k, 7));
                    e_.getFldLen0(field, 14);
                } else {
                    e_.getFldPos0(field, Long(w_.ids0, k, 12));
                    e_.getFldLen0(field, Long(w_.ids0, k, 15));
                }
                Text(&ICallbackServer::getfldname0, field, Cell(w_.ids0, k, 2));
            }
        }
        e_.getNumIDFlds(nId);
        if (link_) {
            e_.getNumIDFlds0(nId0);
        }
    }

    void SendCutoff() {
        if (w_.cutoff.empty()) {
            throw Refusal{"A cutoff value must be set prior to running a linkage!"};
        }
        // Tested ahead of the conversion so that the user gets this message and not a trapped
        // error.
        if (!IsNumber(w_.cutoff)) {
            throw Refusal{"The cutoff value should be numeric!"};
        }
        const double cutoff = vb::CDbl(w_.cutoff);
        if (cutoff < 0) {
            throw Refusal{"The cutoff value should be non-negative!"};
        }
        // The window's cutoff is a total for all matching rows and is stored as the share of one:
        // 12 with 4 matching rows gives 3. The engine is sent this share, not the total.
        s_.setHighcutoff(cutoff / m_);
        s_.setLowcutoff(0.000001);
        e_.getCutoffVal(s_.getHighcutoff());
    }

    void SendMethodsAndFlags() {
        const List letters(s_.pmatchvals(), ",", kListSize);
        for (int i = 0; i < m_; ++i) {
            s_.setFldCmpNo(i, 0);
            if (!link_) {
                // A deduplication starts each row from these two values, replacing what the
                // settings held; a linkage keeps its stored weights.
                s_.setLinkAgreeWt(i, 0.95);
                s_.setunLinkAgreeWt(i, 0.001);
            }
            s_.setFldCmpNo(i, MethodCode(letters[i]));
            if (letters[i] == "V") {
                // isFldVmatch takes the engine's field number, so b_ is added; the settings calls
                // in this loop count matching rows from 0.
                e_.isFldVmatch(b_ + i, 1);
            }
        }
        const List user(s_.Mweights(), ",", kListSize);
        if (user.count == m_ && s_.userM_prob()) {
            for (int i = 0; i < m_; ++i) {
                // Overwrites the starting weights in the settings, from where
                // SendWeightsAndMissingValues reads them back.
                s_.setLinkAgreeWt(i, vb::CDbl(user[i]));
            }
        }
        for (int i = 0; i < m_; ++i) {
            defaultM_.push_back(DefaultM(letters[i], Cell(w_.matching, i + 1, 2)));
        }
        // The flag is the reverse of a nonzero test: optcomp 0 sends 1, anything else sends 0.
        e_.isCompMprob(w_.optcomp == 0 ? 1 : 0);
        e_.isRowNum(s_.RowNum() ? 1 : 0);
        if (link_) {
            // A deduplication sends no name frequency setting, and its data source type follows
            // later, in SendNames.
            e_.getNameFreq(s_.namefreq());
            e_.getDatasourceType(s_.datatype());
        }
    }

    void SendWeightsAndMissingValues() {
        const List missing(s_.MissingVals(), ",", kListSize);
        for (int i = 0; i < m_; ++i) {
            double m = defaultM_[static_cast<size_t>(i)];
            if (s_.userM_prob()) {
                // A row the user gave no m keeps the default: m 0 would weigh an agreement as ln 0.
                const double stored = s_.getLinkAgreeWt(i);
                // With user probabilities on, a linkage row with a stored 0 falls back to its
                // default, such as 0.97 for method "W", while a stored 0.9 is sent as it is. A
                // deduplication sends the stored value.
                m = link_ && stored <= 0 ? m : stored;
            }
            e_.getwgts(i, m, s_.getUnlinkAgreeWt(i), s_.getFldCmpNo(i));
            SendMissingValues(i, missing[i], false);
        }
        if (link_) {
            const List missing0(s_.MissingVals0(), ",", kListSize);
            for (int i = 0; i < m_; ++i) {
                SendMissingValues(i, missing0[i], true);
            }
        }
    }

    void SendMissingValues(int i, const std::string& values, bool file2) {
        // The member pointers choose the File 1 or the File 2 setters once, so that both files go
        // through the same steps.
        const auto numMiss = file2 ? &ICallbackServer::getNumMiss0 : &ICallbackServer::getNumMiss;
        const auto value = file2 ? &ICallbackServer::getMissingvals0 : &ICallbackServer::getMissingvals;
        const List parts(values, ";", kMissingSize);
        (e_.*numMiss)(i, parts.count);
        if (Cell(w_.matching, i + 1, 8) != "D") {
            for (int k = 0; k < parts.count; ++k) {
                const std::u16string wide = com::Utf8ToUtf16(parts[k]);
                (e_.*value)(i, k, wide.c_str());
            }
            return;
        }
        // The list is always filled up to at least six entries, so parts 0 to 3 can be read even
        // when the row gives fewer.
        const std::string& day = parts[0];
        const std::string& month = parts[1];
        const std::string& year = parts[2];
        // Builds one value in the order year, month, day and fills a part of the wrong length with
        // blanks, so the value always has eight characters. The parts "05", "" and "1900" give
        // "1900  05". The count sent above was that of the parts, so it is sent again as 1 for the
        // single packed value.
        const std::string date = (year.size() == 4 ? year : "    ") + (month.size() == 2 ? month : "  ") +
                                 (day.size() == 2 ? day : "  ");
        const std::u16string wide = com::Utf8ToUtf16(date);
        (e_.*value)(i, 0, wide.c_str());
        (e_.*numMiss)(i, 1);
        const INT format = IsMMDDYYYY(parts[3]) ? 1 : 0;
        file2 ? e_.getDateFormat0(i, format) : e_.getDateFormat(i, format);
    }

    // A data file that is there but is no regular file is refused before anything opens it: opening a named
    // pipe waits for a writer, for ever in an unattended run.
    static void RefuseUnlessRegular(const std::string& box) {
        if (IsStoredPathNotRegularFile(box)) {
            throw Refusal{StoredPathNotRegularFileMessage(box)};
        }
    }

    // The engine takes a fixed-width file it cannot open for an empty one: a missing file is named here, as
    // the check of a delimited one names it.
    static void RefuseUnlessReadable(const std::string& box) {
        if (box.empty()) {
            throw Refusal{"Please specify the data file"};
        }
        if (!FileOpensForReading(box)) {
            throw Refusal{ShownDataFile(box) + " does not exist!"};
        }
    }

    // The check that a delimited data file holds lines after its start row; a refusal says when a line too
    // long for a data file was the reason.
    static void RefuseUnlessDelimited(const std::string& box, int delimiter, int startRow,
                                      const std::string& refusal) {
        bool tooLong = false;
        // CheckDelimiter has held the code to 1 to 255, so the cast to one character keeps its
        // byte. No row after the start row counts as a refusal, just as a failed count does.
        if (CountDelimitedRows(box, std::string(1, static_cast<char>(delimiter)), startRow, &tooLong) <= 0) {
            throw Refusal{ShownDataFile(box) + refusal +
                          (tooLong ? ": one of its first lines is longer than 1 MiB" : "")};
        }
    }

    void SendFile1() {
        const std::string& box = w_.dataFile;
        const int type = s_.datatype();
        // Type 4 has a data source in this box and not a path, so the file tests leave it out.
        if (type <= 3) {
            RefuseUnlessRegular(box);
        }
        if (type == 3) {
            RefuseUnlessDelimited(box, s_.delimiter(), s_.startrow(),
                                  link_ ? " may not a delimited file or does not exist"
                                        : " is not a delimited file");
            Text(&ICallbackServer::getFileName, box);
            e_.getDelimiter(static_cast<I2>(s_.delimiter()));
            e_.getStartRow(s_.startrow());
        } else if (type < 3) {
            RefuseUnlessReadable(box);
            if (link_) {
                // Changes the settings object and not only the value sent. A deduplication keeps
                // and sends its stored start row.
                s_.startrow(0);
            }
            Text(&ICallbackServer::getFileName, box);
            e_.getStartRow(s_.startrow());
        } else if (type == 4) {
            // Every value of File 1 is sent, an empty one too: the report names no data file, and the
            // connection uses the configuration's own user ID and password.
            if (link_) {
                SendSubsetting();
            }
            Text(&ICallbackServer::getFileName, "");
            Text(&ICallbackServer::getDataSource, box);
            // Both kinds of run send the same table name; a linkage sends it before the user ID, a
            // deduplication after the password.
            if (link_) {
                Text(&ICallbackServer::getTblName, "Patients");
            }
            Text(&ICallbackServer::getUserID, s_.UserID());
            Text(&ICallbackServer::getPassword, s_.Password());
            if (!link_) {
                Text(&ICallbackServer::getTblName, "Patients");
            }
        }
    }

    void SendFile2() {
        const std::string& box = w_.dataFile0;
        RefuseUnlessRegular(box);
        if (s_.dataType0() != 3) {
            RefuseUnlessReadable(box);
        }
        Text(&ICallbackServer::getFileName0, box);
        e_.getDatasourceType0(s_.dataType0());
        // The delimiter, the start row and the tests below concern delimited files only.
        if (s_.dataType0() != 3) {
            return;
        }
        RefuseUnlessDelimited(box, s_.Delimiter0(), s_.startrow0(),
                              " may not be a delimited file or does not exist");
        e_.getDelimiter0(static_cast<I2>(s_.Delimiter0()));
        e_.getStartRow0(s_.startrow0());
        try {
            // The count is dropped; the call is made for the VbError it may raise, which is turned
            // into a refusal the user can read.
            CountFixedWidthRows(box, 0);
        } catch (const vb::VbError&) {
            throw Refusal{ShownDataFile(box) + " does not exist!"};
        }
    }

    void SendNames() {
        Text(&ICallbackServer::getAppPath, SlashPath(text::ProgramFolder()));
        if (!link_) {
            e_.getDatasourceType(s_.datatype());
        }
        e_.isDeduplicating(link_ ? 0 : 1);
        Text(&ICallbackServer::getconfigFile, w_.configFile);
        if (link_) {
            // Built before either report name is sent, so a name that is too short throws before
            // the engine receives one of the pair.
            const std::string nonmatch = NonmatchName();
            Text(&ICallbackServer::getreportName, s_.reportName());
            Text(&ICallbackServer::getNonmatchReportName, nonmatch);
        } else {
            Text(&ICallbackServer::getreportName, s_.reportName());
        }
    }

    ICallbackServer& e_;
    MatchSetting& s_;
    // Must stay unchanged during Run: the checks and the later sends read the same grids and rely
    // on the same rows.
    const RunWindowState& w_;
    const bool link_;
    int m_ = 0; // matching rows
    INT n_ = 0; // the next phonetic or blocking-only field
    // Also the engine number of the first matching field. It is 0 until SendBlockingOnlyFields
    // sets it.
    INT b_ = 0; // phonetic and blocking-only fields
    // One default m-probability for each matching row, filled by SendMethodsAndFlags and read by
    // the step after it.
    std::vector<double> defaultM_;
    std::vector<std::string> items_;
    std::vector<std::string> items0_;
};

// Rows first..rows-2 of `grid` pass when their item (or, with nameCol >= 0, their settings name) is on
// `list`, blanks trimmed on both sides.
bool RowsOnList(const GridTable& grid, int first, int itemCol, int nameCol,
                std::span<const std::string> list) {
    const auto onList = [&](const std::string& text) {
        const std::string item = vb::Trim(text);
        return std::any_of(list.begin(), list.end(),
                           [&](const std::string& e) { return vb::Trim(e) == item; });
    };
    // The last grid row is never tested: a grid of 4 rows with first 1 has rows 1 and 2 looked up.
    // The size is cast to a signed number before the subtraction, so an empty grid gives -2, skips
    // the loop and passes.
    for (int row = first; row <= static_cast<int>(grid.size()) - 2; ++row) {
        if (!onList(Cell(grid, row, itemCol)) && !(nameCol >= 0 && onList(Cell(grid, row, nameCol)))) {
            return false;
        }
    }
    return true;
}

} // namespace

// The number ends the text in brackets, as in "(91)".
std::string TrappedErrorText(int number, const std::string& description) {
    return "Error occurred while running linkage. \r\nError: " + description + "(" + std::to_string(number) +
           ")";
}

SettingsHandOver::SettingsHandOver(ICallbackServer& engine, MatchSetting& settings)
    : engine_(engine), settings_(settings) {}

// A Run that returns leaves the outcome as it was constructed. The VbError handler stands before
// the general one so that the error's own number reaches the text; other exceptions are reported
// with kInternalError.
HandOverOutcome SettingsHandOver::Send(const RunWindowState& window) {
    HandOverOutcome outcome;
    try {
        Sender(engine_, settings_, window).Run();
    } catch (const Refusal& r) {
        outcome = {HandOverOutcome::Result::Refused, r.text, r.beeps};
    } catch (const vb::VbError& e) {
        outcome = {HandOverOutcome::Result::Trapped, TrappedErrorText(e.number(), e.description()), 0};
    } catch (const std::exception& e) {
        outcome = {HandOverOutcome::Result::Trapped, TrappedErrorText(vb::kInternalError, e.what()), 0};
    }
    return outcome;
}

// True means that at least one grid row names an item missing from its pick list, so the caller
// must not read true as a pass. File 1 items in column 2 may match by their settings name instead,
// in column 1 or, for matching rows, column 10. File 2 items have no such second chance. ID grids
// are tested from row 0, the others from row 1.
bool CheckPickLists(const RunWindowState& w, std::span<const std::string> list,
                    std::span<const std::string> list0) {
    return !(RowsOnList(w.blocking, 1, 2, 1, list) && RowsOnList(w.blocking, 1, 3, -1, list0) &&
             RowsOnList(w.matching, 1, 2, 10, list) && RowsOnList(w.matching, 1, 3, -1, list0) &&
             RowsOnList(w.ids, 0, 2, 1, list) && RowsOnList(w.ids0, 0, 2, -1, list0));
}

} // namespace veltro
