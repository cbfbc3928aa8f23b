#pragma once

#include "frontend/configuration/cell_table.h"
#include "frontend/configuration/item_lists.h"
#include "frontend/core/data_items.h"
#include "frontend/core/match_setting.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The item grids of a configuration window without the window: their layout, the fill from the settings
// object at load, the lookups of an item's place in the file's item list, the transfer back to the settings
// object and the rebuild of the item rows, the choice of an item or a method in a row. A window holds one
// ConfigGrids over its grids (bound through FlexGridCells) and calls it from its handlers; its marked rows
// live here because the removal of empty rows moves them.
//
// Grids: gridLink (matching items; header row 0), GridBlk (blocking items; header row 0), gridID (File 1 ID
// items; no header row) and, in the linkage window, gridid0 (File 2 ID items). Every grid ends with an
// empty entry row. Column model: the linkage window has 20 columns, the deduplication window 17:
//   0 row marker "*", 1 settings name (GridBlk, gridID), 2 item as shown, 3 File 2 item (linkage gridLink,
//   GridBlk) or the visible choice (deduplication), 4 the visible choice (linkage), 7 sequence number,
//   8 method letter, 9 File 1 missing values, 10 settings name (gridLink), 11 database column name,
//   12 start position, 13 default method letter, 14 length, 15 File 2 length, 16 role, 17 File 2 sequence
//   number, 18 File 2 start position, 19 File 2 missing values.
namespace veltro {

// The grids by the codes the windows give them.
enum class ItemGrid { Blk = 0, ID = 1, Link = 2, ID0 = 3 };

struct ConfigGridSet {
    CellTable* link = nullptr;
    CellTable* blk = nullptr;
    CellTable* id = nullptr;
    CellTable* id0 = nullptr; // linkage window only
};

// What the transfer reads from the window's boxes besides the grids. Check box values: 0 unchecked,
// 1 checked.
struct ConfigBoxes {
    std::string dataSource;  // txtdatasetname
    std::string dataSource0; // datasetname0 (linkage)
    int directMethod = 0;    // optcomp
    int nonMatchReport = 0;  // Check1 (linkage)
    int bestMatch = 0;       // Check2 (linkage)
    std::string cutoff;      // txtcutoffval
    int rowNum = 0;          // chkRowNum
    int rowNum0 = 0;         // chkRowNum0 (linkage)
};

// The row of each grid that carries the marker "*".
struct MarkedRows {
    int link = 0;
    int blk = 0;
    int id = 0;
    int id0 = 0;
};

// The outcome of an item choice: whether the row was written, whether a new entry row was added, and
// the red status text of a refusal.
struct ItemChoice {
    bool written = false;
    bool rowAdded = false;
    std::string refusal;
};

// What the Delete key did to a grid: whether a row went, the row to make current and whether the grid's
// click handler runs then.
struct RowDeletion {
    bool removed = false;
    int current = -1;
    bool runClick = false;
};

// The pick list a click lays over the clicked cell.
enum class CellList { None, Items, Items0, Method, Phonetic };

// What a click on an item grid asks of the window, after the model has moved the marker "*": the green
// hint (set before anything else), a red refusal that ends the click, the row whose colours go back to
// normal, the list to lay over the cell, whether the row gets the highlight colours (its selector cell
// was clicked), and for gridLink that the missing-value grids are laid out for the row.
struct GridClick {
    std::string hint;
    std::string refusal;
    int unmarked = -1;
    int markedRow = -1;
    CellList list = CellList::None;
    bool highlight = false;
    bool layOutMissingValues = false;
};

// The matching methods in pick-list order (FillMethodList).
const std::vector<std::string>& MatchingMethodList();
// The letter of a method name of the list, compared exactly; empty for any other text.
std::string MethodLetterOf(std::string_view name);

// Status texts of the grid editing.
inline constexpr const char* kBlockingLimitText = "A maximum of  5 variables are allowed for blocking";
inline constexpr const char* kChosenForIdentification =
    " has been selected for identification; it cannot concurrently be selected for linking.";
inline constexpr const char* kChosenForIdentification0 =
    "  has been selected for identification; it cannot concurrently be selected for linking.";
inline constexpr const char* kChosenForLinking =
    " has been selected for linking; it cannot concurrently be selected for identification.";

class ConfigGrids {
public:
    ConfigGrids(ConfigKind window, ConfigGridSet grids, double scaleX = 1.0);

    // The settings object and table worked on; by default the current gMatchSetting (looked up at each
    // call, as the main window replaces it) and DataItemTable.
    void UseSettings(MatchSetting* settings) { settings_ = settings; }
    void UseTable(DataItemTableArray* table) { table_ = table; }

    ConfigKind window() const { return window_; }
    bool linkage() const { return window_ == ConfigKind::Linkage; }
    int Cols() const { return linkage() ? 20 : 17; }
    // Where gridLink shows the method name and GridBlk the phonetic system.
    int MethodColumn() const { return linkage() ? 4 : 3; }
    int PhoneticColumn() const { return linkage() ? 4 : 3; }
    // Design twips times the horizontal scale, to the nearest whole number (halves to even).
    double Scaled(double twips) const;
    // The height of an item row.
    double ItemRowHeight() const { return Scaled(192 * 0.95); }
    CellTable& Grid(ItemGrid grid) const;
    // The first and last item rows (the entry row excluded).
    int FirstItemRow(ItemGrid grid) const { return grid == ItemGrid::Link || grid == ItemGrid::Blk ? 1 : 0; }
    int LastItemRow(ItemGrid grid) const { return Grid(grid).Rows() - 2; }

    // Load: the four fills and the refreshers in the windows' order.
    void FillGrids();
    void FillMatchingGrid();
    void FillIDGrid();
    void FillBlockingGrid();
    void FillSequenceColumns();
    void FillPositionColumns();
    void FillPositionColumns0();

    // Position of a name in `dataItems` (`dataItems0`): the first equal entry, 0 when none is.
    int GetItemPosition(std::string_view name) const;
    int GetItemPosition0(std::string_view name) const;
    // -1 when no entry of the list equals the name.
    static int FindItemPosition(std::string_view list, std::string_view name);
    // The File 1 position of an item row: by the item as shown, else by its settings name (a row may
    // show a name other than the one the item list holds), else 0. FoundItemPosition gives -1 then.
    int ItemPositionOfRow(ItemGrid grid, int row) const;
    int FoundItemPosition(ItemGrid grid, int row) const;
    // The File 2 position: column 3 (column 2 in gridid0).
    int ItemPositionOfRow0(ItemGrid grid, int row) const;

    // Removes an item row (the Delete key), moving the marked row as the removal of empty rows does.
    void RemoveItemRow(ItemGrid grid, int row);
    // A gridLink row that something else remembers (the row the missing-value grids show): it follows
    // its row when rows above it are removed, and becomes -1 when its row is removed.
    void TrackLinkRow(int* row) { trackedLinkRows_.push_back(row); }
    void UntrackLinkRow(int* row);

    // Transfer.
    void RemoveEmptyGridRows();
    void apply(const ConfigBoxes& boxes);
    void applyforResize(const ConfigBoxes& boxes);
    void RebuildItemColumns();

    // Editing. `row` is the grid's current row, over which the list was laid.
    static bool IsEditableBlockingRow(int row) { return row >= 1 && row <= 5; }
    // A click on a grid with (`row`, `col`) current.
    GridClick Click(ItemGrid grid, int row, int col);
    // The Delete key with (`row`, `col`) current: only a data row selected through its selector cell
    // (column 1) goes; the row below, or at the end the row above, becomes current.
    RowDeletion DeleteKey(ItemGrid grid, int row, int col);
    // A File 1 item chosen (cmbfldlist) into column 2 of `row`.
    ItemChoice ChooseItem(ItemGrid grid, int row, const std::string& item);
    // A File 2 item chosen (cmbfldlist0): column 3 of gridLink or GridBlk, column 2 of gridid0.
    ItemChoice ChooseItem0(ItemGrid grid, int row, const std::string& item);
    // The entry-row rule: a filled last row with column 2 current gets a new empty row below it.
    bool AppendEntryRow(ItemGrid grid, int row, int col);
    void ChoosePhonetic(int row, const std::string& system);
    // A method chosen (cmbMethod) in `row`: the name into the method column, then WriteMethodLetter.
    void ChooseMethod(int row, const std::string& name);
    // Column 8 of `row` from the name in its method column; an unknown name leaves it.
    void WriteMethodLetter(int row);
    // The method of a set option button (letter D, J, W, S, M, V, E or G) into `row`: name and letter.
    void WriteRowMethod(int row, char letter);

    MarkedRows marked;

private:
    MatchSetting& S() const { return settings_ ? *settings_ : *gMatchSetting; }
    const DataItemTableArray& T() const { return table_ ? *table_ : DataItemTable; }
    const DataItemRecord* Record(std::int16_t index) const;
    int SettingsNameColumn(ItemGrid grid) const { return grid == ItemGrid::Link ? 10 : 1; }
    void AddItemRow(CellTable& grid, int row) const;
    void SetWidths(CellTable& grid, const std::vector<std::pair<int, double>>& widths) const;
    // The table's facts of an item, or its defaults, into a row (fills and rebuild).
    void WriteItemFacts(ItemGrid grid, int row, const std::string& item, bool rebuild) const;
    void WriteSequence(ItemGrid grid, int row, const std::vector<std::string>& sequence) const;
    void RemoveEmptyRows(ItemGrid grid);
    int& MarkedRow(ItemGrid grid);
    void JoinGridLists();
    std::string JoinColumn(ItemGrid grid, int col) const;
    bool ColumnHolds(ItemGrid grid, int firstRow, int lastRow, int col, const std::string& text) const;

    // An item list split once and indexed by name, kept while the settings hold the same text.
    struct ItemIndex {
        std::string list;
        std::unordered_map<std::string, int> first;
        bool built = false;
    };
    static int Lookup(ItemIndex& index, const std::string& list, std::string_view name);

    ConfigKind window_;
    ConfigGridSet grids_;
    mutable ItemIndex items_;
    mutable ItemIndex items0_;
    double scaleX_;
    MatchSetting* settings_ = nullptr;
    DataItemTableArray* table_ = nullptr;
    std::vector<int*> trackedLinkRows_;
};

} // namespace veltro
