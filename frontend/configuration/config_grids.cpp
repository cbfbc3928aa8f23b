/*
 * Fills, edits and reads back the matching, blocking and ID grids, for deduplication of one file
 * and for linkage of two. Settings arrive as comma-separated lists that FillGrids spreads over the
 * cells, many in columns of zero width, and JoinGridLists joins the columns into lists again. An
 * item's name gives its position in the data item list, and that position picks its sequence
 * number, start and length from parallel lists. Each grid ends in an entry row for the next item,
 * so loops over items stop at Rows() - 2. Click, DeleteKey and the ChooseItem methods change cells
 * and return what the window must show.
 */
#include "frontend/configuration/config_grids.h"

#include "frontend/configuration/list_text.h"
#include "platform/text/vb_values.h"

#include <algorithm>
#include <utility>

namespace veltro {

namespace {

struct MethodEntry {
    const char* name;
    const char* letter;
};

// The order here is the order in which MatchingMethodList offers the names. The letter is the
// stored form: it stands in column 8 of the matching grid and is joined from there into
// pmatchvals.
constexpr MethodEntry kMethods[] = {
    {"Last Name", "W"}, {"First Name", "J"}, {"Middle Name", "M"},    {"SSN", "S"},
    {"Date", "D"},      {"Exact", "E"},      {"Generic String", "G"}, {"Value-specific", "V"},
    {"Zip Code", "Z"},  {"Generic ID", "I"}, {"Confirmation", "C"},
};

// A blank stands for no method and becomes an empty cell, not a cell holding one space.
std::string LetterText(char letter) {
    return letter == ' ' ? std::string() : std::string(1, letter);
}

std::vector<std::string> Split(const std::string& list) {
    return SplitList(list, ',');
}

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<std::string>& MatchingMethodList() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& m : kMethods) {
            v.emplace_back(m.name);
        }
        return v;
    }();
    return names;
}

// Compares the whole name with case, so "SSN" gives "S" but "ssn" gives an empty string.
// WriteMethodLetter relies on the empty result to recognise a name outside the table.
std::string MethodLetterOf(std::string_view name) {
    for (const auto& m : kMethods) {
        if (name == m.name) {
            return m.letter;
        }
    }
    return {};
}

ConfigGrids::ConfigGrids(ConfigKind window, ConfigGridSet grids, double scaleX)
    : window_(window), grids_(grids), scaleX_(scaleX) {}

// Halves go to the even neighbour: a product of 2.5 becomes 2 and 3.5 becomes 4. A width of 3300
// at a scale of 1.25 gives 4125.
double ConfigGrids::Scaled(double twips) const {
    return vb::RoundHalfEven(twips * scaleX_);
}

// The grids are held as pointers, so even const methods can write cells through the result. ID0
// exists only for linkage; asking for it in the deduplication window, or for a grid that was not
// supplied, throws, which is why callers test linkage() first.
CellTable& ConfigGrids::Grid(ItemGrid grid) const {
    CellTable* table = nullptr;
    switch (grid) {
    case ItemGrid::Link:
        table = grids_.link;
        break;
    case ItemGrid::Blk:
        table = grids_.blk;
        break;
    case ItemGrid::ID:
        table = grids_.id;
        break;
    case ItemGrid::ID0:
        table = linkage() ? grids_.id0 : nullptr;
        break;
    }
    if (!table) {
        throw vb::VbError(vb::kInvalidProcedureCall);
    }
    return *table;
}

// Turns the negative index of a failed search into a null pointer, which callers test before they
// read fields. Otherwise the result points into the table itself and is not a copy.
const DataItemRecord* ConfigGrids::Record(std::int16_t index) const {
    return index < 0 ? nullptr : &T()[static_cast<size_t>(index)];
}

// The new row is added at the end, but the height goes to the given row, the former entry row that
// now takes an item. With a header and an entry row at 1, adding item row 1 makes three rows, and
// row 2 is the new entry row. The fills set that last row's height after their loop.
void ConfigGrids::AddItemRow(CellTable& grid, int row) const {
    grid.SetRows(grid.Rows() + 1);
    grid.SetRowHeight(row, ItemRowHeight());
}

// Columns without a pair get width zero, which keeps the bookkeeping columns out of sight while
// their text stays usable.
void ConfigGrids::SetWidths(CellTable& grid, const std::vector<std::pair<int, double>>& widths) const {
    for (int c = 0; c < grid.Cols(); ++c) {
        double twips = 0;
        for (const auto& [col, w] : widths) {
            if (col == c) {
                twips = w;
            }
        }
        grid.SetColWidth(c, Scaled(twips));
    }
}

// Lookups.

int ConfigGrids::FindItemPosition(std::string_view list, std::string_view name) {
    // Splits the list on each call and returns the first match, or -1. Lookup gives the same
    // answers from a stored index.
    const std::vector<std::string> items = SplitList(list, ',');
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Keeps a map from name to position and rebuilds it only when the list text differs from the one
// it was built from, so filling many rows splits the list once. Nobody has to reset it when the
// settings change.
int ConfigGrids::Lookup(ItemIndex& index, const std::string& list, std::string_view name) {
    // The built flag is needed for an empty list, whose text equals that of an index never built.
    if (!index.built || index.list != list) {
        index.list = list;
        index.first.clear();
        const std::vector<std::string> items = SplitList(list, ',');
        for (size_t i = 0; i < items.size(); ++i) {
            // emplace keeps the entry already there, so a repeated name answers with its first
            // position: in "A,B,A" the name A gives 0.
            index.first.emplace(items[i], static_cast<int>(i));
        }
        index.built = true;
    }
    auto it = index.first.find(std::string(name));
    return it == index.first.end() ? -1 : it->second;
}

// An unknown name gives 0, the same as the first item. Code that must tell the two apart uses
// FoundItemPosition, which keeps the -1.
int ConfigGrids::GetItemPosition(std::string_view name) const {
    return std::max(Lookup(items_, S().dataItems(), name), 0);
}

int ConfigGrids::GetItemPosition0(std::string_view name) const {
    return std::max(Lookup(items0_, S().dataItems0(), name), 0);
}

// Tries the shown name in column 2 first and the settings name second, since the shown text can
// come from a record's displayText and need not occur in the item list.
int ConfigGrids::FoundItemPosition(ItemGrid grid, int row) const {
    const CellTable& g = Grid(grid);
    int position = Lookup(items_, S().dataItems(), g.Text(row, 2));
    if (position < 0) {
        position = Lookup(items_, S().dataItems(), g.Text(row, SettingsNameColumn(grid)));
    }
    return position;
}

// Rows of ID0 hold File 2 items, so they are looked up in the second file's list; the other grids
// use the first.
int ConfigGrids::ItemPositionOfRow(ItemGrid grid, int row) const {
    if (grid == ItemGrid::ID0) {
        return ItemPositionOfRow0(grid, row);
    }
    return std::max(FoundItemPosition(grid, row), 0);
}

// The File 2 name is in column 2 of ID0 but in column 3 of the matching and blocking grids, next
// to the File 1 name. Column 3 has that meaning only for linkage.
int ConfigGrids::ItemPositionOfRow0(ItemGrid grid, int row) const {
    return GetItemPosition0(Grid(grid).Text(row, grid == ItemGrid::ID0 ? 2 : 3));
}

// Fill.

void ConfigGrids::FillGrids() {
    // Names must be in the cells before the sequence and position columns are filled, because
    // those find each row's item by its name. The position fills come last and replace the starts
    // and lengths taken from the records.
    FillMatchingGrid();
    FillIDGrid();
    FillBlockingGrid();
    FillSequenceColumns();
    FillPositionColumns();
    if (linkage()) {
        FillPositionColumns0();
    }
}

// Column 7 gets the part of the sequence list at the item's position. With data items
// "SSN,LAST,DOB" and sequence "4,1,7", a row showing LAST is at position 1 and gets "1".
void ConfigGrids::WriteSequence(ItemGrid grid, int row, const std::vector<std::string>& sequence) const {
    Grid(grid).SetText(row, 7, PartAt(sequence, ItemPositionOfRow(grid, row)));
}

// Writes what the item's record knows: shown name, settings name, column name, start, length and
// base number, and for a matching row the default method in column 13. Without a record the item's
// own spelling fills the name columns, and start and length become "0".
void ConfigGrids::WriteItemFacts(ItemGrid grid, int row, const std::string& item, bool rebuild) const {
    CellTable& g = Grid(grid);
    const DataItemRecord* r = Record(FindDataItemByName(item, T()));
    const bool link = grid == ItemGrid::Link;
    g.SetText(row, 2, r ? r->displayText : item);
    g.SetText(row, SettingsNameColumn(grid), r ? r->itemName : item);
    g.SetText(row, 11, r ? r->columnName : item);
    g.SetText(row, 12, r ? std::to_string(r->startPos) : "0");
    g.SetText(row, 14, r ? std::to_string(r->itemLength) : "0");
    if (r) {
        g.SetText(row, 16, std::to_string(r->baseNumber));
        if (link) {
            g.SetText(row, 13, LetterText(r->methodLetter));
        }
    } else {
        // The rebuild gives a matching item without a record the date role when its default method is
        // a date; a fill starts it without a default method.
        const bool date = link && rebuild && g.Text(row, 13) == "D";
        g.SetText(row, 16, date ? "4" : "0");
        if (link && !rebuild) {
            g.SetText(row, 13, "");
        }
    }
}

void ConfigGrids::FillMatchingGrid() {
    CellTable& g = Grid(ItemGrid::Link);
    const double h = ItemRowHeight();
    const MatchSetting& s = S();
    // One header row and one entry row; the items are inserted between them.
    g.Shape(2, Cols(), 1, 1);
    if (linkage()) {
        g.SetRowHeight(0, h);
        g.SetRowHeight(1, h);
        SetWidths(g, {{0, 240}, {2, 2300}, {3, 2000}, {4, 1800}});
        g.SetText(0, 2, "Data Item (File 1)");
        g.SetText(0, 3, "Data Item (File 2)");
        g.SetText(0, 4, "Matching Method");
    } else {
        g.SetRowHeight(1, h);
        SetWidths(g, {{0, 240}, {2, 3300}, {3, 3300}});
        g.SetText(0, 2, "Data Item");
        g.SetText(0, 3, "Matching Method");
    }
    const std::vector<std::string> items = Split(s.MatchDataItems());
    const std::vector<std::string> sequence = Split(s.fldSeqNums());
    for (size_t k = 0; k < items.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        AddItemRow(g, row);
        if (linkage()) {
            // The linkage window shows its matching items as the settings spell them.
            for (int col : {2, 10, 11}) {
                // Columns 2, 10 and 11 are the shown, settings and column names. Column 10 matters
                // most, since JoinGridLists reads MatchDataItems back from it.
                g.SetText(row, col, items[k]);
            }
            for (int col : {12, 14, 16}) {
                g.SetText(row, col, "0");
            }
        } else {
            WriteItemFacts(ItemGrid::Link, row, items[k], false);
            WriteSequence(ItemGrid::Link, row, sequence);
        }
    }
    g.SetRowHeight(g.Rows() - 1, h);
    // Lists by position, the entry row included.
    auto byPosition = [&](int col, const std::string& list) {
        const std::vector<std::string> parts = Split(list);
        // Runs one step further than the item loops: k = Rows() - 2 writes row Rows() - 1, the
        // entry row. Column 8 also sets the visible method name, so letter and name in a row
        // agree.
        for (int k = 0; k <= g.Rows() - 2; ++k) {
            g.SetText(k + 1, col, PartAt(parts, k));
            if (col == 8) {
                g.SetText(k + 1, MethodColumn(), MatchingMethodName(PartAt(parts, k)));
            }
        }
    };
    if (linkage()) {
        byPosition(3, s.MatchDataItems0());
        byPosition(9, s.MissingVals());
        byPosition(19, s.MissingVals0());
    } else {
        byPosition(9, s.MissingVals());
    }
    byPosition(8, s.pmatchvals());
}

void ConfigGrids::FillIDGrid() {
    CellTable& g = Grid(ItemGrid::ID);
    const double h = ItemRowHeight();
    const MatchSetting& s = S();
    // The ID grids have no header, so item k stands in row k here but in row k + 1 of the matching
    // and blocking grids.
    g.Shape(1, Cols(), 0, 1);
    g.SetRowHeight(0, h);
    SetWidths(g, {{0, 240}, {2, linkage() ? 1900.0 : 2500.0}});
    const std::vector<std::string> items = Split(s.IDDataItems());
    const std::vector<std::string> sequence = Split(s.fldSeqNums());
    for (size_t k = 0; k < items.size(); ++k) {
        const int row = static_cast<int>(k);
        AddItemRow(g, row);
        WriteItemFacts(ItemGrid::ID, row, items[k], false);
        WriteSequence(ItemGrid::ID, row, sequence);
    }
    g.SetRowHeight(g.Rows() - 1, h);
    if (!linkage()) {
        return;
    }
    CellTable& g0 = Grid(ItemGrid::ID0);
    // Twenty columns, 0 to 19, as the fills use the same hidden column numbers in this grid: 7 for
    // the sequence, 12 for the start and 15 for the length.
    g0.Shape(1, 20, 0, 1);
    g0.SetRowHeight(0, h);
    SetWidths(g0, {{0, 240}, {2, 1900}});
    const std::vector<std::string> items0 = Split(s.IDDataItems0());
    for (size_t k = 0; k < items0.size(); ++k) {
        AddItemRow(g0, static_cast<int>(k));
        g0.SetText(static_cast<int>(k), 2, items0[k]);
    }
    g0.SetRowHeight(g0.Rows() - 1, h);
}

void ConfigGrids::FillBlockingGrid() {
    CellTable& g = Grid(ItemGrid::Blk);
    const double h = ItemRowHeight();
    const MatchSetting& s = S();
    g.Shape(2, Cols(), 1, 1);
    g.SetRowHeight(1, h);
    if (linkage()) {
        SetWidths(g, {{0, 240}, {2, 2300}, {3, 2000}, {4, 1800}});
        g.SetText(0, 2, "Data Item (File 1)");
        g.SetText(0, 3, "Data Item (File 2)");
        g.SetText(0, 4, "Phonetic System");
    } else {
        SetWidths(g, {{0, 240}, {2, 2300}, {3, 1200}});
        g.SetText(0, 2, "Data Item");
        g.SetText(0, 3, "Phonetic System");
    }
    const std::vector<std::string> items = Split(s.BlkDataItems());
    const std::vector<std::string> sequence = Split(s.fldSeqNums());
    for (size_t k = 0; k < items.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        AddItemRow(g, row);
        WriteItemFacts(ItemGrid::Blk, row, items[k], false);
        WriteSequence(ItemGrid::Blk, row, sequence);
    }
    g.SetRowHeight(g.Rows() - 1, h);
    auto itemRows = [&](int col, const std::string& list) {
        const std::vector<std::string> parts = Split(list);
        // Row r takes part r - 1 because of the header. Unlike the lists of the matching grid,
        // these stop before the entry row.
        for (int r = 1; r <= g.Rows() - 2; ++r) {
            g.SetText(r, col, PartAt(parts, r - 1));
        }
    };
    if (linkage()) {
        itemRows(3, s.BlkDataItems0());
    }
    itemRows(PhoneticColumn(), s.Phonetic());
}

// Looks up each row by its item and not by its row number, so the grids can list items in another
// order than the data file. File 1 numbers go to column 7.
void ConfigGrids::FillSequenceColumns() {
    const std::vector<std::string> s1 = Split(S().fldSeqNums());
    const std::vector<std::string> s2 = Split(S().fldSeqNums0());
    for (ItemGrid grid : {ItemGrid::Link, ItemGrid::Blk, ItemGrid::ID}) {
        CellTable& g = Grid(grid);
        const int last = g.Rows() - 2;
        for (int r = FirstItemRow(grid); r <= last; ++r) {
            WriteSequence(grid, r, s1);
            // The ID grid has no File 2 name beside its own item; those items have their own grid,
            // ID0, filled below.
            if (linkage() && grid != ItemGrid::ID) {
                g.SetText(r, 17, PartAt(s2, ItemPositionOfRow0(grid, r)));
            }
        }
    }
    if (linkage()) {
        CellTable& g0 = Grid(ItemGrid::ID0);
        const int last = g0.Rows() - 2;
        for (int r = 0; r <= last; ++r) {
            g0.SetText(r, 7, PartAt(s2, ItemPositionOfRow0(ItemGrid::ID0, r)));
        }
    }
}

void ConfigGrids::FillPositionColumns() {
    // Without stored starts the values that WriteItemFacts took from the records stay in columns
    // 12 and 14.
    if (S().fldbegin().empty()) {
        return;
    }
    const std::vector<std::string> begins = Split(S().fldbegin());
    const std::vector<std::string> lengths = Split(S().fldlens());
    for (ItemGrid grid : {ItemGrid::Link, ItemGrid::Blk, ItemGrid::ID}) {
        CellTable& g = Grid(grid);
        const int last = g.Rows() - 2;
        for (int r = FirstItemRow(grid); r <= last; ++r) {
            const int p = ItemPositionOfRow(grid, r);
            g.SetText(r, 12, PartAt(begins, p));
            g.SetText(r, 14, PartAt(lengths, p));
        }
    }
}

void ConfigGrids::FillPositionColumns0() {
    if (!linkage() || S().fldbegin0().empty()) {
        return;
    }
    const std::vector<std::string> begins = Split(S().fldbegin0());
    const std::vector<std::string> lengths = Split(S().fldlens0());
    for (ItemGrid grid : {ItemGrid::Link, ItemGrid::Blk, ItemGrid::ID0}) {
        CellTable& g = Grid(grid);
        const int last = g.Rows() - 2;
        for (int r = FirstItemRow(grid); r <= last; ++r) {
            const int q = ItemPositionOfRow0(grid, r);
            // Matching and blocking rows already use column 12 for the File 1 start, so the File 2
            // start goes to 18. ID0 describes File 2 alone and uses 12. Lengths go to 15 in all
            // three.
            g.SetText(r, grid == ItemGrid::ID0 ? 12 : 18, PartAt(begins, q));
            g.SetText(r, 15, PartAt(lengths, q));
        }
    }
}

// Transfer.

int& ConfigGrids::MarkedRow(ItemGrid grid) {
    switch (grid) {
    case ItemGrid::Link:
        return marked.link;
    case ItemGrid::Blk:
        return marked.blk;
    case ItemGrid::ID:
        return marked.id;
    case ItemGrid::ID0:
        break;
    }
    return marked.id0;
}

// The tracked integers belong to the callers and are written through by RemoveItemRow, so a
// pointer has to be taken out before its integer goes away.
void ConfigGrids::UntrackLinkRow(int* row) {
    std::erase(trackedLinkRows_, row);
}

// Removes the row and keeps remembered row numbers in step with the rows that move up, which is
// why rows are removed through here and not on the cell table directly.
void ConfigGrids::RemoveItemRow(ItemGrid grid, int row) {
    int& markedRow = MarkedRow(grid);
    // A mark below the removed row follows its row up: mark 4 with row 2 removed becomes 3. A mark
    // on the removed row itself goes to the row above, which may be the header or -1; Click skips
    // such values.
    if (markedRow >= row) {
        --markedRow;
    }
    if (grid == ItemGrid::Link) {
        // Callers that track a matching row get -1 when that very row goes, and otherwise a number
        // that still means the same item.
        for (int* tracked : trackedLinkRows_) {
            if (*tracked == row) {
                *tracked = -1;
            } else if (*tracked > row) {
                --*tracked;
            }
        }
    }
    Grid(grid).RemoveRow(row);
}

void ConfigGrids::RemoveEmptyRows(ItemGrid grid) {
    CellTable& g = Grid(grid);
    int i = 1;
    while (i <= g.Rows() - 2) {
        if (g.Text(i, 2).empty()) {
            // The index stays where it is, because the next row has just moved into it. With rows
            // 2 and 3 both empty, removing 2 brings the old 3 to 2, where it is tested in turn.
            // Rows() is read afresh on each pass, so the shrinking grid keeps its entry row.
            RemoveItemRow(grid, i);
        } else {
            ++i;
        }
    }
}

void ConfigGrids::RemoveEmptyGridRows() {
    RemoveEmptyRows(ItemGrid::Link);
    RemoveEmptyRows(ItemGrid::Blk);
    RemoveEmptyRows(ItemGrid::ID);
    if (linkage()) {
        RemoveEmptyRows(ItemGrid::ID0);
    }
}

// Empty cells are pushed too, so part k of each list joined from one grid belongs to the same row.
// The entry row is left out.
std::string ConfigGrids::JoinColumn(ItemGrid grid, int col) const {
    const CellTable& g = Grid(grid);
    std::vector<std::string> cells;
    for (int r = FirstItemRow(grid); r <= g.Rows() - 2; ++r) {
        cells.push_back(g.Text(r, col));
    }
    return JoinList(cells, ',');
}

void ConfigGrids::JoinGridLists() {
    MatchSetting& s = S();
    // Fewer than three rows means only the header and the entry row, so the matching lists are all
    // stored empty.
    const bool noMatching = Grid(ItemGrid::Link).Rows() < 3;
    auto matching = [&](int col) { return noMatching ? std::string() : JoinColumn(ItemGrid::Link, col); };
    s.MatchDataItems(matching(10));
    if (linkage()) {
        s.MatchDataItems0(matching(3));
    }
    s.MissingVals(matching(9));
    if (linkage()) {
        s.MissingVals0(matching(19));
    }
    s.pmatchvals(matching(8));
    if (Grid(ItemGrid::Blk).Rows() < 3) {
        s.BlkDataItems("");
    } else {
        s.BlkDataItems(JoinColumn(ItemGrid::Blk, 1));
        if (linkage()) {
            s.BlkDataItems0(JoinColumn(ItemGrid::Blk, 3));
        }
        s.Phonetic(JoinColumn(ItemGrid::Blk, PhoneticColumn()));
    }
    s.IDDataItems(JoinColumn(ItemGrid::ID, 1));
    if (linkage()) {
        s.IDDataItems0(JoinColumn(ItemGrid::ID0, 2));
    }
}

// Stores boxes and grids in the settings without rewriting the item columns; apply adds that step.
void ConfigGrids::applyforResize(const ConfigBoxes& boxes) {
    MatchSetting& s = S();
    s.DataSource(boxes.dataSource);
    if (linkage()) {
        s.DataSource0(boxes.dataSource0);
    }
    s.deduplicating(linkage() ? vb::kFalse : vb::kTrue);
    // Must come before the join: an empty row would otherwise leave an empty part in each list.
    RemoveEmptyGridRows();
    JoinGridLists();
    // Stored inverted: the flag is set when the direct method is not chosen.
    s.compMprob(vb::Flag(boxes.directMethod == 0));
    if (linkage()) {
        s.IncludeNonMatch(vb::Flag(boxes.nonMatchReport == 1));
        // Also inverted: all pairs are included unless best match is ticked, that is, equal to 1.
        s.IncludeAllpairs(vb::Flag(boxes.bestMatch != 1));
    }
    // Blanks typed around the number are not part of it.
    s.cutoffval(vb::Trim(boxes.cutoff));
    s.RowNum(vb::Flag(boxes.rowNum != 0));
    if (linkage()) {
        s.RowNum0(vb::Flag(boxes.rowNum0 != 0));
    }
}

// The rebuild reads the lists that the first call has just stored, so the order is fixed.
void ConfigGrids::apply(const ConfigBoxes& boxes) {
    applyforResize(boxes);
    RebuildItemColumns();
}

// Writes the stored lists back into existing rows and adds none. It counts on the lists having
// just been joined from these grids, so that there is one row for each part.
void ConfigGrids::RebuildItemColumns() {
    const MatchSetting& s = S();
    const std::vector<std::string> sequence = Split(s.fldSeqNums());
    auto rebuildItems = [&](ItemGrid grid, const std::string& list) {
        const std::vector<std::string> items = Split(list);
        for (size_t k = 0; k < items.size(); ++k) {
            // FirstItemRow makes up for the header: the first part goes to row 1 of the matching
            // and blocking grids and to row 0 of the ID grid.
            const int row = static_cast<int>(k) + FirstItemRow(grid);
            WriteItemFacts(grid, row, items[k], true);
            WriteSequence(grid, row, sequence);
        }
    };
    auto itemRows = [&](ItemGrid grid, int col, const std::string& list) {
        CellTable& g = Grid(grid);
        const std::vector<std::string> parts = Split(list);
        for (int r = 1; r <= g.Rows() - 2; ++r) {
            g.SetText(r, col, PartAt(parts, r - 1));
        }
    };

    rebuildItems(ItemGrid::Blk, s.BlkDataItems());
    if (linkage()) {
        itemRows(ItemGrid::Blk, 3, s.BlkDataItems0());
    }
    itemRows(ItemGrid::Blk, PhoneticColumn(), s.Phonetic());

    rebuildItems(ItemGrid::ID, s.IDDataItems());
    if (linkage()) {
        const std::vector<std::string> items0 = Split(s.IDDataItems0());
        for (size_t k = 0; k < items0.size(); ++k) {
            Grid(ItemGrid::ID0).SetText(static_cast<int>(k), 2, items0[k]);
        }
    }

    // For linkage this goes further than the fill, which shows the settings' spelling and zeros:
    // here each matching item is looked up, and its record's display name, start, length and base
    // number are written.
    rebuildItems(ItemGrid::Link, s.MatchDataItems());
    CellTable& link = Grid(ItemGrid::Link);
    auto byPosition = [&](int col, const std::string& list) {
        const std::vector<std::string> parts = Split(list);
        for (int i = 0; i <= link.Rows() - 2; ++i) {
            link.SetText(i + 1, col, PartAt(parts, i));
            if (col == 8) {
                link.SetText(i + 1, MethodColumn(), MatchingMethodName(PartAt(parts, i)));
            }
        }
    };
    if (linkage()) {
        byPosition(3, s.MatchDataItems0());
    }
    byPosition(9, s.MissingVals());
    if (linkage()) {
        byPosition(19, s.MissingVals0());
    }
    byPosition(8, s.pmatchvals());

    // After the names, as in FillGrids: the lookups read columns 2 and 3, and stored starts and
    // lengths replace those from the records.
    FillSequenceColumns();
    FillPositionColumns();
    if (linkage()) {
        FillPositionColumns0();
    }
}

// Editing.

bool ConfigGrids::ColumnHolds(ItemGrid grid, int firstRow, int lastRow, int col,
                              const std::string& text) const {
    const CellTable& g = Grid(grid);
    // Both ends are included; a last row before the first gives false.
    for (int r = firstRow; r <= lastRow; ++r) {
        if (g.Text(r, col) == text) {
            return true;
        }
    }
    return false;
}

GridClick ConfigGrids::Click(ItemGrid grid, int row, int col) {
    GridClick click;
    CellTable& g = Grid(grid);
    const bool link = grid == ItemGrid::Link;
    const bool header = link || grid == ItemGrid::Blk;
    // The deduplication window's hints have two blanks after "learn", as has the linkage window's File 2
    // ID grid.
    const char* learn = linkage() ? "To learn how to select " : "To learn  how to select ";
    switch (grid) {
    case ItemGrid::Link:
        click.hint = std::string(learn) + "matching methods, please click on the help icon in the tool bar";
        break;
    case ItemGrid::Blk:
        click.hint = std::string(learn) + "blocking variables, please click on the help icon in the tool bar";
        break;
    case ItemGrid::ID:
        if (linkage()) {
            click.hint = "To learn how to select ID variables, please click on the help icon in the tool bar";
        }
        break;
    case ItemGrid::ID0:
        click.hint = "To learn  how to select ID variables, please click on the help icon in the tool bar";
        break;
    }
    click.layOutMissingValues = link;
    // Row 0 is the header, so rows 1 to 5 allow five blocking items. The refusal returns before
    // the mark moves, leaving the earlier row marked.
    if (grid == ItemGrid::Blk && row > 5) {
        click.refusal = kBlockingLimitText;
        click.layOutMissingValues = false;
        return click;
    }
    // A click on the header or outside the rows still returns its hint, but moves no mark and
    // opens no list.
    if (row < (header ? 1 : 0) || row >= g.Rows()) {
        return click;
    }
    // A remembered row that the grid has lost since is skipped.
    int& m = MarkedRow(grid);
    if (m >= (header ? 1 : 0) && m <= g.Rows() - 1) {
        // Clears the old mark before the new one is set, so clicking the marked row again leaves
        // its asterisk in place. With row 2 marked and row 4 clicked, unmarked is 2 and markedRow
        // is 4, which tells the window which two rows to recolour.
        g.SetText(m, 0, "");
        click.unmarked = m;
    }
    g.SetText(row, 0, "*");
    m = row;
    click.markedRow = row;
    if (col == 2) {
        click.list = grid == ItemGrid::ID0 ? CellList::Items0 : CellList::Items;
    } else if (col == 3 && linkage() && header) {
        // Column 3 holds the File 2 item only for linkage. In the deduplication window the test
        // fails and the click goes on to the method or phonetic test below.
        click.list = CellList::Items0;
    } else if (col == MethodColumn() && header) {
        click.list = link ? CellList::Method : CellList::Phonetic;
    }
    // Column 1 is also the only column in which DeleteKey removes a row.
    click.highlight = col == 1;
    return click;
}

// Acts only in column 1 and on item rows, so neither the header nor the entry row can be deleted.
// The last item row is read before the removal, as the comparison below needs the old count.
RowDeletion ConfigGrids::DeleteKey(ItemGrid grid, int row, int col) {
    RowDeletion deletion;
    const int last = LastItemRow(grid);
    if (col != 1 || row < FirstItemRow(grid) || row > last) {
        return deletion;
    }
    RemoveItemRow(grid, row);
    deletion.removed = true;
    if (row < last) {
        // The next item has moved up into this number: with items in rows 1 to 3, deleting 2 makes
        // the old row 3 current as row 2, while deleting 3 also leaves row 2 current.
        deletion.current = row;
        deletion.runClick = true;
    } else {
        // The last data row: the row above becomes current; an ID grid's only row leaves nothing to click.
        deletion.current = row - 1;
        deletion.runClick = row >= 1;
        if (!deletion.runClick) {
            deletion.current = 0;
        }
    }
    return deletion;
}

bool ConfigGrids::AppendEntryRow(ItemGrid grid, int row, int col) {
    CellTable& g = Grid(grid);
    // Only an item in column 2 of the last row uses up the entry row; changing an earlier row adds
    // nothing.
    if (col != 2 || row != g.Rows() - 1 || g.Text(row, 2).empty()) {
        return false;
    }
    g.SetRows(g.Rows() + 1);
    g.SetRowHeight(g.Rows() - 1, ItemRowHeight());
    return true;
}

// Puts a File 1 item into a row, unless it would then serve for both matching and identification.
// Blocking has no such check, so a blocking item may also be used in either of the other grids.
ItemChoice ConfigGrids::ChooseItem(ItemGrid grid, int row, const std::string& item) {
    ItemChoice choice;
    if (grid == ItemGrid::ID0) {
        return choice;
    }
    const CellTable& id = Grid(ItemGrid::ID);
    if (grid == ItemGrid::Link && ColumnHolds(ItemGrid::ID, 0, id.Rows() - 1, 2, item)) {
        choice.refusal = item + kChosenForIdentification;
        return choice;
    }
    if (grid == ItemGrid::ID) {
        // An item already in the ID grid is passed over silently: written stays false and there is
        // no refusal text to show.
        if (ColumnHolds(ItemGrid::ID, 0, id.Rows() - 1, 2, item)) {
            return choice;
        }
        if (ColumnHolds(ItemGrid::Link, 1, LastItemRow(ItemGrid::Link), 2, item)) {
            choice.refusal = item + kChosenForLinking;
            return choice;
        }
    }
    CellTable& g = Grid(grid);
    g.SetText(row, 2, item);
    choice.written = true;
    choice.rowAdded = AppendEntryRow(grid, row, 2);
    // Searches by field, since the item comes from the list the user chose from, whereas the fills
    // search by the name stored in the settings.
    const DataItemRecord* r = Record(FindDataItemByField(item, T()));
    g.SetText(row, SettingsNameColumn(grid), r ? r->itemName : item);
    g.SetText(row, 11, r ? r->columnName : item);
    g.SetText(row, 14, r ? std::to_string(r->itemLength) : "0");
    g.SetText(row, 16, r ? std::to_string(r->baseNumber) : "0");
    if (grid == ItemGrid::Link) {
        // Choosing an item replaces the row's missing values with the item's default, so values
        // entered for the previous item do not carry over.
        g.SetText(row, 9, r ? r->defaultMissing : "");
        // An item without a record has no default method; the previous item's must not stay behind.
        g.SetText(row, 13, r ? LetterText(r->methodLetter) : "");
    }
    // After the settings name, which finds the item when its shown name is not in the item list.
    WriteSequence(grid, row, Split(S().fldSeqNums()));
    return choice;
}

// Does for File 2 what ChooseItem does for File 1, in ID0 and in column 3 of the matching and
// blocking grids. In the deduplication window and for the ID grid it leaves the choice unwritten.
ItemChoice ConfigGrids::ChooseItem0(ItemGrid grid, int row, const std::string& item) {
    ItemChoice choice;
    if (!linkage() || grid == ItemGrid::ID) {
        return choice;
    }
    const std::vector<std::string> sequence0 = Split(S().fldSeqNums0());
    CellTable& g = Grid(grid);
    if (grid == ItemGrid::ID0) {
        if (ColumnHolds(ItemGrid::ID0, 0, g.Rows() - 1, 2, item)) {
            return choice;
        }
        if (ColumnHolds(ItemGrid::Link, 1, LastItemRow(ItemGrid::Link), 3, item)) {
            choice.refusal = item + kChosenForLinking;
            return choice;
        }
        g.SetText(row, 2, item);
        choice.written = true;
        choice.rowAdded = AppendEntryRow(grid, row, 2);
        // Reads the item back from the cell, so the name must be written first; the same holds for
        // column 17 below.
        g.SetText(row, 7, PartAt(sequence0, ItemPositionOfRow0(grid, row)));
        return choice;
    }
    if (grid == ItemGrid::Link) {
        const CellTable& id0 = Grid(ItemGrid::ID0);
        if (ColumnHolds(ItemGrid::ID0, 0, id0.Rows() - 1, 2, item)) {
            choice.refusal = item + kChosenForIdentification0;
            return choice;
        }
    }
    // No entry row is added here, because only column 2 decides whether the last row is in use.
    g.SetText(row, 3, item);
    choice.written = true;
    g.SetText(row, 17, PartAt(sequence0, ItemPositionOfRow0(grid, row)));
    return choice;
}

void ConfigGrids::ChoosePhonetic(int row, const std::string& system) {
    Grid(ItemGrid::Blk).SetText(row, PhoneticColumn(), system);
}

void ConfigGrids::ChooseMethod(int row, const std::string& name) {
    // The name goes in first, as WriteMethodLetter derives the letter from the cell: "Date" in the
    // method column puts "D" in column 8.
    Grid(ItemGrid::Link).SetText(row, MethodColumn(), name);
    WriteMethodLetter(row);
}

void ConfigGrids::WriteMethodLetter(int row) {
    CellTable& g = Grid(ItemGrid::Link);
    const std::string letter = MethodLetterOf(g.Text(row, MethodColumn()));
    // A name outside the table, an empty one included, leaves the earlier letter in column 8.
    if (!letter.empty()) {
        g.SetText(row, 8, letter);
    }
}

void ConfigGrids::WriteRowMethod(int row, char letter) {
    static constexpr std::string_view kOptionLetters = "DJWSMVEG";
    if (kOptionLetters.find(letter) == std::string_view::npos) {
        return;
    }
    const std::string text(1, letter);
    CellTable& g = Grid(ItemGrid::Link);
    // Writes the name and the letter together, because the row shows the first while JoinGridLists
    // stores the second.
    g.SetText(row, MethodColumn(), MatchingMethodName(text));
    g.SetText(row, 8, text);
}

} // namespace veltro
