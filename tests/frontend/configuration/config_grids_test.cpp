// The item grids of both configuration windows without a window: fill, lookups, transfer, rebuild and
// the choices made in their rows.
#include "frontend/configuration/config_grids.h"

#include "grid_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace veltro;
using test_support::WindowGrids;

// The file column name is the item name with "db_" in front, so a test can tell whether a cell was
// filled from the item's own name or from its column. The int arguments are narrowed to 16 bits,
// so they have to fit that range.
DataItemRecord Item(const char* name, const char* shown, char letter, int start, int length, int base,
                    const char* missing = "") {
    DataItemRecord r;
    r.itemName = name;
    r.columnName = std::string("db_") + name;
    r.displayText = shown;
    r.methodLetter = letter;
    r.startPos = static_cast<std::int16_t>(start);
    r.itemLength = static_cast<std::int16_t>(length);
    r.baseNumber = static_cast<std::int16_t>(base);
    r.defaultMissing = missing;
    return r;
}

// A table whose LAST item is shown under another name than the one the item list holds.
void FillTable(DataItemTableArray& table) {
    // LAST has no default missing value, DOB and SSN have one. The numbers after the method letter
    // are start, length and base number; tests below expect them in grid columns 12, 14 and 16.
    table[0] = Item("LAST", "Last Name", 'W', 11, 20, 2);
    table[1] = Item("DOB", "DOB", 'D', 62, 8, 4, "99;99;9999");
    table[2] = Item("SSN", "SSN", 'S', 78, 9, 1, "999999999");
}

// The header row and the empty entry row are read too. Expected lists for the matching and
// blocking grids therefore begin with the header text and end with "", while those for the ID
// grids begin with data.
std::vector<std::string> Column(const CellTable& grid, int col) {
    std::vector<std::string> cells;
    for (int r = 0; r < grid.Rows(); ++r) {
        cells.push_back(grid.Text(r, col));
    }
    return cells;
}
using Cells = std::vector<std::string>;

TEST(ConfigGridsFill, DeduplicationRowsTakeTheTableAndTheListsByPosition) {
    WindowGrids w(ConfigKind::Deduplication);
    FillTable(w.table);
    // Sequence numbers pair with this list by position: LAST is second and gets 2, GEN is fourth
    // and gets 4. The matching list below has an order of its own, so a row must look its item up
    // here rather than use its row number.
    w.settings.dataItems("ID,LAST,DOB,GEN");
    w.settings.fldSeqNums("1,2,3,4");
    w.settings.MatchDataItems("LAST,DOB,GEN");
    w.settings.pmatchvals("W,D,I,E");
    // The leading comma is an empty entry for LAST, which moves the date pattern to the second
    // matching row, DOB.
    w.settings.MissingVals(",99;99;9999");
    w.settings.BlkDataItems("LAST,GEN");
    w.settings.Phonetic("Soundex");
    w.settings.IDDataItems("ID");
    w.model.FillGrids();

    // Five rows are the header, three matching items and the entry row.
    ASSERT_EQ(w.link.Rows(), 5);
    EXPECT_EQ(w.link.Cols(), 17);
    EXPECT_EQ(w.link.Text(0, 2), "Data Item");
    EXPECT_EQ(w.link.Text(0, 3), "Matching Method");
    // Shown name, settings name, and the file column found through the settings name.
    const Cells last = w.link.RowTexts(1);
    EXPECT_EQ(last[2], "Last Name");
    EXPECT_EQ(last[10], "LAST");
    EXPECT_EQ(last[11], "db_LAST");
    // This 2 is the sequence number of LAST in the settings; the 2 in column 16 is the base number
    // from its table record. The two agree by coincidence.
    EXPECT_EQ(last[7], "2");
    EXPECT_EQ(last[12], "11");
    EXPECT_EQ(last[13], "W");
    EXPECT_EQ(last[14], "20");
    EXPECT_EQ(last[16], "2");
    // Column 3 holds the name of method "W", which happens to read like the item's shown name in
    // column 2.
    EXPECT_EQ(last[3], "Last Name");
    EXPECT_EQ(w.link.Text(2, 9), "99;99;9999");
    EXPECT_EQ(w.link.Text(2, 3), "Date");
    // An item without a record: its own name, zeros, no default method; "I" is Generic ID.
    const Cells gen = w.link.RowTexts(3);
    EXPECT_EQ(gen[2], "GEN");
    EXPECT_EQ(gen[10], "GEN");
    EXPECT_EQ(gen[12], "0");
    EXPECT_EQ(gen[13], "");
    EXPECT_EQ(gen[16], "0");
    // The sequence number comes from the item list, so GEN gets one although the table has no
    // record for it.
    EXPECT_EQ(gen[7], "4");
    EXPECT_EQ(gen[3], "Generic ID");
    // The letter one past the items lands in the entry row.
    EXPECT_EQ(w.link.Text(4, 8), "E");
    EXPECT_EQ(w.link.Text(4, 2), "");

    EXPECT_EQ(Column(w.blk, 2), (Cells{"Data Item", "Last Name", "GEN", ""}));
    EXPECT_EQ(Column(w.blk, 1), (Cells{"", "LAST", "GEN", ""}));
    // One phonetic entry for two blocking items: the row without an entry stays empty.
    EXPECT_EQ(Column(w.blk, 3), (Cells{"Phonetic System", "Soundex", "", ""}));
    EXPECT_EQ(w.blk.Text(1, 7), "2");
    // ID grids have no header, so data starts at row 0 and the entry row follows it.
    EXPECT_EQ(Column(w.id, 2), (Cells{"ID", ""}));
    EXPECT_EQ(w.id.Text(0, 7), "1");
    EXPECT_EQ(w.id.FixedRows(), 0);
}

TEST(ConfigGridsFill, LinkageMatchingRowsKeepTheSettingsNames) {
    WindowGrids w(ConfigKind::Linkage);
    FillTable(w.table);
    w.settings.dataItems("LAST,DOB");
    w.settings.dataItems0("L2,D2");
    w.settings.fldSeqNums("1,2");
    w.settings.fldSeqNums0("5,6");
    w.settings.fldbegin0("1,11");
    w.settings.fldlens0("10,5");
    w.settings.MatchDataItems("LAST,DOB");
    // Rows pair the two files by position, so LAST stands beside D2. The File 2 facts of that row
    // are then found by the name D2, which is second in dataItems0: sequence number 6, start 11,
    // length 5.
    w.settings.MatchDataItems0("D2");
    w.settings.MissingVals0("x");
    w.settings.BlkDataItems("LAST");
    w.settings.BlkDataItems0("L2");
    w.settings.Phonetic("NYSIIS");
    w.settings.IDDataItems0("D2");
    w.model.FillGrids();

    ASSERT_EQ(w.link.Rows(), 4);
    EXPECT_EQ(w.link.Cols(), 20);
    EXPECT_EQ(Column(w.link, 2), (Cells{"Data Item (File 1)", "LAST", "DOB", ""}));
    EXPECT_EQ(Column(w.link, 3), (Cells{"Data Item (File 2)", "D2", "", ""}));
    EXPECT_EQ(Column(w.link, 19), (Cells{"", "x", "", ""}));
    // DOB is shown under its settings name and has base number 4 in the table, yet the row starts
    // with 0 and no default method. A linkage fill takes no table facts into the matching rows;
    // apply brings them in, as the rebuild test shows.
    EXPECT_EQ(Column(w.link, 16), (Cells{"", "0", "0", ""}));
    EXPECT_EQ(Column(w.link, 13), (Cells{"", "", "", ""}));
    EXPECT_EQ(Column(w.link, 7), (Cells{"", "1", "2", ""}));
    // Row 2 has no File 2 item, and its 5 is the first entry of fldSeqNums0, the one at position
    // 0.
    EXPECT_EQ(Column(w.link, 17), (Cells{"", "6", "5", ""}));
    // File 2 positions: fldbegin empty leaves File 1 columns, fldbegin0 fills File 2 ones.
    EXPECT_EQ(w.link.Text(1, 18), "11");
    EXPECT_EQ(w.link.Text(1, 15), "5");
    // The table has start 11 for LAST, but the matching row does not use it during a linkage fill.
    EXPECT_EQ(w.link.Text(1, 12), "0");
    EXPECT_EQ(Column(w.blk, 2), (Cells{"Data Item (File 1)", "Last Name", ""}));
    EXPECT_EQ(Column(w.blk, 3), (Cells{"Data Item (File 2)", "L2", ""}));
    // The File 2 item takes column 3 in the linkage window, which moves the phonetic system to
    // column 4; in the deduplication window it is in column 3.
    EXPECT_EQ(Column(w.blk, 4), (Cells{"Phonetic System", "NYSIIS", ""}));
    // Blocking rows do take table facts: this is the start of LAST in the table, since fldbegin is
    // empty. It is unrelated to the 11 in fldbegin0, which belongs to D2.
    EXPECT_EQ(w.blk.Text(1, 12), "11");
    EXPECT_EQ(Column(w.id0, 2), (Cells{"D2", ""}));
    EXPECT_EQ(w.id0.Text(0, 7), "6");
    // A File 2 ID row keeps its start in column 12, where the matching grid uses column 18 for
    // File 2. The length is in column 15 in both.
    EXPECT_EQ(w.id0.Text(0, 12), "11");
    EXPECT_EQ(w.id0.Text(0, 15), "5");
    EXPECT_EQ(Column(w.id, 2), (Cells{""}));
}

TEST(ConfigGridsFill, SizesFollowTheScale) {
    WindowGrids w(ConfigKind::Linkage, 1.195);
    w.settings.MatchDataItems("A");
    w.model.FillGrids();
    EXPECT_EQ(w.link.RowHeight(1), 218);
    // Row 2 is the entry row, which gets the same scaled height as a data row.
    EXPECT_EQ(w.link.RowHeight(2), 218);
    // 286.8 becomes 287, so sizes are rounded and not cut off.
    EXPECT_EQ(w.link.ColWidth(0), 287); // 286.8
    EXPECT_EQ(w.link.ColWidth(2), 2748);
    // Column 10 holds the settings name that lookups depend on; zero width keeps it out of sight
    // at any scale.
    EXPECT_EQ(w.link.ColWidth(10), 0);
    EXPECT_EQ(w.id.ColWidth(2), 2270);
    WindowGrids d(ConfigKind::Deduplication, 1.25);
    d.model.FillGrids();
    EXPECT_EQ(d.link.ColWidth(2), 4125);
    EXPECT_EQ(d.blk.ColWidth(3), 1500);
    EXPECT_EQ(d.id.ColWidth(2), 3125);
    EXPECT_EQ(d.link.RowHeight(1), 228); // 228.0
    // With empty settings the matching and blocking grids still have a header and an entry row,
    // and the ID grid its entry row.
    EXPECT_EQ(d.link.Rows(), 2);
    EXPECT_EQ(d.blk.Rows(), 2);
    EXPECT_EQ(d.id.Rows(), 1);
}

TEST(ConfigGridsFill, ListsLongerThanAnyBufferFillWhole) {
    WindowGrids w(ConfigKind::Linkage);
    std::string items, letters;
    // Builds M0 to M699 with one method letter each. Row 700 must then hold M699, because row 0 is
    // the header.
    for (int i = 0; i < 700; ++i) {
        items += i ? ",M" : "M";
        items += std::to_string(i);
        letters += i ? ",E" : "E";
    }
    w.settings.dataItems(items);
    w.settings.MatchDataItems(items);
    w.settings.pmatchvals(letters);
    // Thirteen items make fifteen rows with header and entry row. The limit of five blocking
    // variables is applied when a row is clicked, not when the grid is filled.
    w.settings.BlkDataItems("A,B,C,D,E,F,G,H,I,J,K,L,M");
    // Empty entries keep their places, so the last one belongs to the thirteenth item and lands in
    // row 13.
    w.settings.Phonetic("Soundex,,,,,,,,,,,,NYSIIS");
    w.model.FillGrids();
    ASSERT_EQ(w.link.Rows(), 702);
    EXPECT_EQ(w.link.Text(700, 2), "M699");
    EXPECT_EQ(w.link.Text(700, 4), "Exact");
    EXPECT_EQ(w.blk.Rows(), 15);
    EXPECT_EQ(w.blk.Text(13, 4), "NYSIIS");
}

TEST(ConfigGridsLookup, PositionsInTheItemList) {
    WindowGrids w(ConfigKind::Linkage);
    w.settings.dataItems("ID,AGE,SEX,AGE");
    w.settings.dataItems0("X,Y");
    struct Case {
        const char* name;
        int position;
        int found;
    };
    // AGE occurs twice and the first place counts; case matters, so "age" is a miss. A miss gives
    // 0 from GetItemPosition, the same as a hit on the first item, but -1 from FindItemPosition.
    // Code that must tell the two apart needs the latter.
    for (const Case& c : {Case{"AGE", 1, 1}, Case{"age", 0, -1}, Case{"SEX", 2, 2}, Case{"", 0, -1}}) {
        EXPECT_EQ(w.model.GetItemPosition(c.name), c.position) << c.name;
        EXPECT_EQ(ConfigGrids::FindItemPosition(w.settings.dataItems(), c.name), c.found) << c.name;
    }
    EXPECT_EQ(w.model.GetItemPosition0("Y"), 1);
    // An empty item list also answers 0, so the result alone does not prove that an item exists.
    w.settings.dataItems("");
    EXPECT_EQ(w.model.GetItemPosition("ID"), 0);
}

// A blocking or ID row that shows a name the item list lacks is found by its settings name; a row
// found under neither is told apart from the first column.
TEST(ConfigGridsLookup, RowsShownUnderAnotherNameFindTheirColumn) {
    WindowGrids w(ConfigKind::Linkage);
    FillTable(w.table);
    // The list holds LAST but not the shown "Last Name". LAST is at position 2, so the row should
    // get the third entry of the number, start and length lists: 3, 20 and 20.
    w.settings.dataItems("ID,SSN,LAST");
    w.settings.fldSeqNums("1,2,3");
    w.settings.fldbegin("1,11,20");
    w.settings.fldlens("10,9,20");
    w.settings.BlkDataItems("LAST,NONE");
    w.settings.IDDataItems("LAST");
    w.model.FillGrids();
    EXPECT_EQ(w.blk.Text(1, 2), "Last Name");
    EXPECT_EQ(w.blk.Text(1, 7), "3");
    // The list's start 20 wins over the 11 in the table.
    EXPECT_EQ(w.blk.Text(1, 12), "20");
    EXPECT_EQ(w.blk.Text(1, 14), "20");
    EXPECT_EQ(w.id.Text(0, 7), "3");
    EXPECT_EQ(w.model.FoundItemPosition(ItemGrid::Blk, 1), 2);
    // NONE is in neither the table nor the item list. FoundItemPosition reports the miss as -1,
    // while ItemPositionOfRow below answers 0 for the same row.
    EXPECT_EQ(w.model.FoundItemPosition(ItemGrid::Blk, 2), -1);
    EXPECT_EQ(w.model.ItemPositionOfRow(ItemGrid::Blk, 2), 0);
}

TEST(ConfigGridsTransfer, EmptyRowsGoAndMarkedRowsFollow) {
    WindowGrids w(ConfigKind::Deduplication);
    w.settings.MatchDataItems("A,B,C,D");
    w.settings.BlkDataItems("A,B,C");
    w.settings.IDDataItems("A,B,C");
    w.model.FillGrids();
    // gridLink rows 1 A, 2 empty, 3 empty, 4 D; GridBlk rows 1, 2 empty, 3; gridID row 0 empty stays.
    w.link.SetText(2, 2, "");
    w.link.SetText(3, 2, "");
    w.blk.SetText(2, 2, "");
    w.id.SetText(0, 2, "");
    // The marked rows are given in the order link, blk, id, id0. Two removals above row 4 bring
    // the link marker to 2, and one above row 3 brings the blk marker to 2. The ID grid loses no
    // row, so its marker stays at 2.
    w.model.marked = {4, 3, 2, 0};
    w.model.RemoveEmptyGridRows();
    EXPECT_EQ(Column(w.link, 2), (Cells{"Data Item", "A", "D", ""}));
    EXPECT_EQ(Column(w.blk, 2), (Cells{"Data Item", "A", "C", ""}));
    EXPECT_EQ(Column(w.id, 2), (Cells{"", "B", "C", ""}));
    EXPECT_EQ(w.model.marked.link, 2);
    EXPECT_EQ(w.model.marked.blk, 2);
    EXPECT_EQ(w.model.marked.id, 2);
    // The marker is now above the row being removed, so it must not move.
    w.model.marked.blk = 1;
    w.blk.SetText(2, 2, "");
    w.model.RemoveEmptyGridRows();
    EXPECT_EQ(w.model.marked.blk, 1);
}

TEST(ConfigGridsTransfer, ApplyWritesListsAndFlags) {
    WindowGrids w(ConfigKind::Linkage);
    w.settings.MatchDataItems("A,B");
    w.settings.MatchDataItems0("A2");
    w.settings.BlkDataItems("K");
    w.settings.BlkDataItems0("K2");
    w.settings.Phonetic("Soundex");
    w.settings.IDDataItems("X,B2");
    w.model.FillGrids();
    // Column 1 holds the settings name and column 2 the shown one; both are cleared to empty the
    // row. Row 0 of an ID grid survives the clean-up, so the list is written with an empty first
    // entry, ",B2".
    w.id.SetText(0, 1, "");
    w.id.SetText(0, 2, "");
    w.blk.RemoveRow(1); // the blocking grid emptied
    ConfigBoxes boxes;
    boxes.dataSource = "\\Data\\f1.csv";
    boxes.dataSource0 = "f2";
    // Flags are stored as -1 for true and 0 for false. compMprob is the opposite of directMethod,
    // and IncludeAllpairs the opposite of bestMatch, so 0 here gives -1 and the 1 in bestMatch
    // gives 0.
    boxes.directMethod = 0;
    boxes.nonMatchReport = 1;
    boxes.bestMatch = 1;
    boxes.cutoff = "abc";
    boxes.rowNum = 1;
    w.model.applyforResize(boxes);
    const MatchSetting& s = w.settings;
    EXPECT_EQ(s.MatchDataItems(), "A,B");
    // The trailing comma keeps a place for row 2, which has no File 2 item, so the lists still
    // pair by position. The two missing methods give "," for the same reason.
    EXPECT_EQ(s.MatchDataItems0(), "A2,");
    EXPECT_EQ(s.pmatchvals(), ",");
    // With no blocking rows left the File 1 list is emptied, but the File 2 list and the phonetic
    // list keep their earlier values.
    EXPECT_EQ(s.BlkDataItems(), "");
    EXPECT_EQ(s.BlkDataItems0(), "K2");
    EXPECT_EQ(s.Phonetic(), "Soundex");
    EXPECT_EQ(s.IDDataItems(), ",B2");
    EXPECT_EQ(s.IDDataItems0(), "");
    EXPECT_EQ(s.DataSource(), "\\Data\\f1.csv");
    EXPECT_EQ(s.DataSource0(), "f2");
    EXPECT_EQ(s.deduplicating(), 0);
    EXPECT_EQ(s.compMprob(), -1);
    EXPECT_EQ(s.IncludeNonMatch(), -1);
    EXPECT_EQ(s.IncludeAllpairs(), 0);
    EXPECT_EQ(s.cutoffval(), "abc");
    EXPECT_EQ(s.RowNum(), -1);
    EXPECT_EQ(s.RowNum0(), 0);

    // The deduplication window leaves the File 2 settings alone and empties all three matching lists.
    WindowGrids d(ConfigKind::Deduplication);
    d.settings.MatchDataItems0("kept");
    d.settings.MissingVals("9");
    d.settings.IncludeAllpairs(-1);
    d.model.FillGrids();
    d.model.apply({});
    EXPECT_EQ(d.settings.deduplicating(), -1);
    EXPECT_EQ(d.settings.MissingVals(), "");
    EXPECT_EQ(d.settings.MatchDataItems0(), "kept");
    EXPECT_EQ(d.settings.IncludeAllpairs(), -1);
}

TEST(ConfigGridsTransfer, RebuildRewritesTheRowsFromListsAndTable) {
    WindowGrids w(ConfigKind::Linkage);
    FillTable(w.table);
    w.settings.dataItems("ID,LAST,NEW");
    w.settings.fldSeqNums("7,8,9");
    w.settings.MatchDataItems("LAST,NEW");
    // "Q" belongs to no method: the letter must survive a rebuild while the method name stays
    // empty.
    w.settings.pmatchvals("W,Q");
    w.model.FillGrids();
    // Stale editing: wrong facts in the known row, a date default left in the unknown one.
    w.link.SetText(1, 12, "99");
    w.link.SetText(1, 16, "7");
    // NEW is not in the table, so its base number is worked out from the default method left in
    // column 13: "D" gives 4. ChooseItem therefore has to clear this cell when it writes an item
    // without a record.
    w.link.SetText(2, 13, "D");
    w.link.SetText(3, 8, "stale");
    w.model.apply({});
    const Cells last = w.link.RowTexts(1);
    // The fill left "LAST" here; the rebuild replaces it with the table's shown name and keeps the
    // settings name in column 10.
    EXPECT_EQ(last[2], "Last Name");
    EXPECT_EQ(last[10], "LAST");
    EXPECT_EQ(last[11], "db_LAST");
    EXPECT_EQ(last[12], "11");
    EXPECT_EQ(last[13], "W");
    EXPECT_EQ(last[16], "2");
    EXPECT_EQ(last[7], "8");
    EXPECT_EQ(w.link.Text(2, 16), "4");
    EXPECT_EQ(w.link.Text(2, 8), "Q");
    EXPECT_EQ(w.link.Text(2, 4), "");
    EXPECT_EQ(w.link.Text(2, 7), "9");
    // The entry row must come out blank, or "stale" would go along with the next item chosen
    // there.
    for (int col : {3, 4, 8, 9, 19}) {
        EXPECT_EQ(w.link.Text(3, col), "") << col;
    }
    // With start positions, the list's values win over the table's.
    w.settings.fldbegin("1,31,41");
    w.settings.fldlens("5,6,7");
    w.model.apply({});
    EXPECT_EQ(w.link.Text(1, 12), "31");
    EXPECT_EQ(w.link.Text(1, 14), "6");
}

TEST(ConfigGridsEditing, ChoosingItems) {
    WindowGrids w(ConfigKind::Deduplication, 1.195);
    FillTable(w.table);
    w.settings.dataItems("ID,LAST,DOB,OTHER");
    w.settings.fldSeqNums("1,2,3,4");
    w.settings.MatchDataItems("DOB");
    w.settings.IDDataItems("ID");
    w.model.FillGrids();

    ItemChoice c = w.model.ChooseItem(ItemGrid::Link, 2, "ID");
    EXPECT_EQ(c.refusal,
              "ID has been selected for identification; it cannot concurrently be selected for linking.");
    EXPECT_FALSE(c.written);
    EXPECT_EQ(w.link.Text(2, 2), "");
    // An item already in the ID grid is a duplicate: nothing is written, but there is no message
    // either. A caller has to check written, since an empty refusal does not mean success.
    c = w.model.ChooseItem(ItemGrid::ID, 1, "ID");
    EXPECT_FALSE(c.written);
    EXPECT_EQ(c.refusal, "");
    c = w.model.ChooseItem(ItemGrid::ID, 1, "DOB");
    EXPECT_EQ(c.refusal,
              "DOB has been selected for linking; it cannot concurrently be selected for identification.");

    // Into the entry row: a new entry row, the item's facts, the file column through its settings name.
    c = w.model.ChooseItem(ItemGrid::Link, 2, "Last Name");
    EXPECT_TRUE(c.written);
    EXPECT_TRUE(c.rowAdded);
    ASSERT_EQ(w.link.Rows(), 4);
    // The added entry row needs the scaled height as well, 218 at 1.195 as after a fill.
    EXPECT_EQ(w.link.RowHeight(3), 218);
    const Cells last = w.link.RowTexts(2);
    EXPECT_EQ(last[10], "LAST");
    EXPECT_EQ(last[13], "W");
    EXPECT_EQ(last[7], "2");
    EXPECT_EQ(last[16], "2");
    // The date item's default method must not stay with an item the table lacks.
    EXPECT_EQ(w.link.Text(1, 13), "D");
    // Row 1 already holds DOB, so the choice replaces an item and the entry row below remains; no
    // row is added.
    c = w.model.ChooseItem(ItemGrid::Link, 1, "OTHER");
    EXPECT_FALSE(c.rowAdded);
    const Cells other = w.link.RowTexts(1);
    EXPECT_EQ(other[10], "OTHER");
    EXPECT_EQ(other[11], "OTHER");
    EXPECT_EQ(other[9], "");
    EXPECT_EQ(other[14], "0");
    EXPECT_EQ(other[16], "0");
    EXPECT_EQ(other[13], "");
    EXPECT_EQ(other[7], "4");
    // The rebuild would turn a leftover "D" into base number 4, so the 0 shows that the default
    // method was really cleared.
    w.model.apply({});
    EXPECT_EQ(w.link.Text(1, 16), "0");

    c = w.model.ChooseItem(ItemGrid::Blk, 1, "SSN");
    EXPECT_TRUE(c.rowAdded);
    EXPECT_EQ(w.blk.Text(1, 1), "SSN");
    EXPECT_EQ(w.blk.Text(1, 16), "1");
    w.model.ChoosePhonetic(1, "[None]");
    EXPECT_EQ(w.blk.Text(1, 3), "[None]");
    // Rows 1 to 5 hold the five allowed blocking variables; row 6 would be a sixth.
    EXPECT_TRUE(ConfigGrids::IsEditableBlockingRow(5));
    EXPECT_FALSE(ConfigGrids::IsEditableBlockingRow(6));
}

TEST(ConfigGridsEditing, ChoosingFile2Items) {
    WindowGrids w(ConfigKind::Linkage);
    w.settings.dataItems0("A0,B0");
    w.settings.fldSeqNums0("3,4");
    w.settings.MatchDataItems("A");
    w.settings.IDDataItems0("B0");
    w.model.FillGrids();
    // The File 2 message has two spaces after the item name, unlike the File 1 message, and the
    // comparison is exact.
    ItemChoice c = w.model.ChooseItem0(ItemGrid::Link, 1, "B0");
    EXPECT_EQ(c.refusal,
              "B0  has been selected for identification; it cannot concurrently be selected for linking.");
    // Row 2 is the entry row, yet a File 2 item alone does not turn it into a data row, so no new
    // entry row is added.
    c = w.model.ChooseItem0(ItemGrid::Link, 2, "A0");
    EXPECT_TRUE(c.written);
    EXPECT_FALSE(c.rowAdded);
    EXPECT_EQ(w.link.Text(2, 17), "3");
    // The entry row of gridLink is no linking row for the ID check.
    c = w.model.ChooseItem0(ItemGrid::ID0, 1, "A0");
    EXPECT_TRUE(c.rowAdded);
    EXPECT_EQ(w.id0.Text(1, 7), "3");
    w.model.ChooseItem0(ItemGrid::Link, 1, "A0");
    // A0 is already in row 1 of this grid, so this is a duplicate: not written and without a
    // message.
    c = w.model.ChooseItem0(ItemGrid::ID0, 2, "A0");
    EXPECT_FALSE(c.written);
    EXPECT_EQ(c.refusal, "");
}

TEST(ConfigGridsEditing, MethodChoice) {
    EXPECT_EQ(MatchingMethodList(),
              (Cells{"Last Name", "First Name", "Middle Name", "SSN", "Date", "Exact", "Generic String",
                     "Value-specific", "Zip Code", "Generic ID", "Confirmation"}));
    for (ConfigKind window : {ConfigKind::Linkage, ConfigKind::Deduplication}) {
        WindowGrids w(window);
        w.settings.MatchDataItems("A");
        w.settings.pmatchvals("W");
        w.model.FillGrids();
        // The method name is one column further right in the linkage window because of the File 2
        // item; the letter is in column 8 in both windows.
        const int nameColumn = window == ConfigKind::Linkage ? 4 : 3;
        // The order matters: "typed" is no method name, so its text is written but the letter
        // stays at the "V" of the choice before it.
        for (const auto& [name, letter] : {std::pair{"Generic ID", "I"}, std::pair{"Confirmation", "C"},
                                           std::pair{"Value-specific", "V"}, std::pair{"typed", "V"}}) {
            w.model.ChooseMethod(1, name);
            EXPECT_EQ(w.link.Text(1, nameColumn), name);
            EXPECT_EQ(w.link.Text(1, 8), letter) << name;
        }
        w.model.WriteRowMethod(1, 'J');
        EXPECT_EQ(w.link.Text(1, nameColumn), "First Name");
        EXPECT_EQ(w.link.Text(1, 8), "J");
        // An unknown letter changes nothing, unlike an unknown name in ChooseMethod, which still
        // replaces the text.
        w.model.WriteRowMethod(1, 'Z');
        EXPECT_EQ(w.link.Text(1, 8), "J");
    }
}

TEST(ConfigGridsEditing, DeleteKey) {
    struct Case {
        const char* name;
        ItemGrid grid;
        int row;
        int col;
        Cells left;
        RowDeletion expected;
    };
    // gridLink and GridBlk hold A, B (rows 1, 2); gridID holds A, B (rows 0, 1).
    const Case cases[] = {
        {"a data cell current", ItemGrid::Link, 1, 2, {"Data Item", "A", "B", ""}, {false, -1, false}},
        {"an earlier row", ItemGrid::Link, 1, 1, {"Data Item", "B", ""}, {true, 1, true}},
        {"the last data row", ItemGrid::Blk, 2, 1, {"Data Item", "A", ""}, {true, 1, true}},
        {"the entry row", ItemGrid::Blk, 3, 1, {"Data Item", "A", "B", ""}, {false, -1, false}},
        {"the header row", ItemGrid::Link, 0, 1, {"Data Item", "A", "B", ""}, {false, -1, false}},
        {"an ID grid's last row", ItemGrid::ID, 1, 1, {"A", ""}, {true, 0, true}},
        {"an ID grid's first row", ItemGrid::ID, 0, 1, {"B", ""}, {true, 0, true}},
    };
    // A deletion needs column 1 and a data row; otherwise nothing goes and current is -1.
    // Afterwards the row that moved up is current, or the new last data row: deleting row 2 of A,
    // B in GridBlk leaves row 1 current.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowGrids w(ConfigKind::Deduplication);
        w.settings.MatchDataItems("A,B");
        w.settings.BlkDataItems("A,B");
        w.settings.IDDataItems("A,B");
        w.model.FillGrids();
        const RowDeletion d = w.model.DeleteKey(c.grid, c.row, c.col);
        EXPECT_EQ(Column(w.model.Grid(c.grid), 2), c.left);
        EXPECT_EQ(d.removed, c.expected.removed);
        EXPECT_EQ(d.current, c.expected.current);
        EXPECT_EQ(d.runClick, c.expected.runClick);
    }
    // The only row of an ID grid: nothing to click afterwards; of gridLink: the header row is current.
    WindowGrids w(ConfigKind::Linkage);
    w.settings.MatchDataItems("A");
    w.settings.IDDataItems("A");
    w.model.FillGrids();
    // Once the single ID row is gone, row 0 is the entry row, so no click follows. The matching
    // grid below falls back to its header at row 0 and does run one.
    const RowDeletion id = w.model.DeleteKey(ItemGrid::ID, 0, 1);
    EXPECT_TRUE(id.removed);
    EXPECT_FALSE(id.runClick);
    EXPECT_EQ(w.id.Rows(), 1);
    const RowDeletion link = w.model.DeleteKey(ItemGrid::Link, 1, 1);
    EXPECT_EQ(link.current, 0);
    EXPECT_TRUE(link.runClick);
}

TEST(ConfigGridsEditing, ClicksMarkRowsAndNameTheList) {
    struct Case {
        ConfigKind window;
        ItemGrid grid;
        int row;
        int col;
        CellList list;
        const char* hint;
    };
    // Some hints have two spaces after "learn" and others one, depending on window and grid. The
    // comparison is exact, so the spacing must stay as it is.
    const char* learnLink =
        "To learn how to select matching methods, please click on the help icon in the tool bar";
    const char* learnBlk2 =
        "To learn  how to select blocking variables, please click on the help icon in the tool bar";
    const char* learnId0 =
        "To learn  how to select ID variables, please click on the help icon in the tool bar";
    const Case cases[] = {
        {ConfigKind::Linkage, ItemGrid::Link, 1, 2, CellList::Items, learnLink},
        {ConfigKind::Linkage, ItemGrid::Link, 1, 3, CellList::Items0, learnLink},
        {ConfigKind::Linkage, ItemGrid::Link, 1, 4, CellList::Method, learnLink},
        {ConfigKind::Linkage, ItemGrid::Blk, 1, 4, CellList::Phonetic,
         "To learn how to select blocking variables, please click on the help icon in the tool bar"},
        {ConfigKind::Linkage, ItemGrid::ID0, 0, 2, CellList::Items0, learnId0},
        {ConfigKind::Deduplication, ItemGrid::Link, 1, 3, CellList::Method,
         "To learn  how to select matching methods, please click on the help icon in the tool bar"},
        {ConfigKind::Deduplication, ItemGrid::Blk, 1, 3, CellList::Phonetic, learnBlk2},
        {ConfigKind::Deduplication, ItemGrid::ID, 0, 2, CellList::Items, ""},
    };
    for (const Case& c : cases) {
        WindowGrids w(c.window);
        w.settings.MatchDataItems("A");
        w.settings.BlkDataItems("A");
        w.model.FillGrids();
        const GridClick click = w.model.Click(c.grid, c.row, c.col);
        EXPECT_EQ(click.list, c.list) << c.hint;
        EXPECT_EQ(click.hint, c.hint);
        EXPECT_EQ(w.model.Grid(c.grid).Text(c.row, 0), "*");
        // Clicks in the matching grid ask for the missing values to be laid out; the other grids
        // do not.
        EXPECT_EQ(click.layOutMissingValues, c.grid == ItemGrid::Link);
    }

    WindowGrids w(ConfigKind::Deduplication);
    w.settings.MatchDataItems("A,B");
    w.settings.BlkDataItems("A,B,C,D,E");
    w.model.FillGrids();
    // The marker moves; a selector click highlights; the header row marks nothing.
    w.model.Click(ItemGrid::Link, 1, 2);
    // Column 1 is the selector, the same column the delete key needs.
    GridClick click = w.model.Click(ItemGrid::Link, 2, 1);
    EXPECT_EQ(click.unmarked, 1);
    EXPECT_TRUE(click.highlight);
    EXPECT_EQ(Column(w.link, 0), (Cells{"", "", "*", ""}));
    // The header gets no marker, but the click still asks for the missing values to be laid out.
    click = w.model.Click(ItemGrid::Link, 0, 2);
    EXPECT_EQ(click.markedRow, -1);
    EXPECT_TRUE(click.layOutMissingValues);
    // The entry row after five blocking variables is refused and keeps its marker where it was.
    w.model.Click(ItemGrid::Blk, 5, 2);
    click = w.model.Click(ItemGrid::Blk, 6, 2);
    EXPECT_EQ(click.refusal, "A maximum of  5 variables are allowed for blocking");
    EXPECT_EQ(click.list, CellList::None);
    EXPECT_EQ(w.blk.Text(5, 0), "*");
    EXPECT_EQ(w.blk.Text(6, 0), "");
    // A marked row the grid has lost is skipped.
    w.model.marked.link = 9;
    EXPECT_EQ(w.model.Click(ItemGrid::Link, 1, 2).unmarked, -1);
}

} // namespace
