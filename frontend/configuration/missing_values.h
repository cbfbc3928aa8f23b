#pragma once

#include "frontend/configuration/cell_table.h"
#include "frontend/configuration/config_grids.h"

#include <string>

// The missing values of one matching item and file, edited in a small grid beside gridLink: a plain list
// of up to five values, or for a date item (method letter "D") the pattern day, month, year and format.
// The values live in a column of gridLink (9 for File 1, 19 for File 2), joined by ";"; the small grid only
// shows them. The editor is bound to the gridLink row it last laid out and writes back to that row only,
// whichever row the user has moved to since.
namespace veltro {

enum class MissingSide { File1, File2 };

inline constexpr const char* kMissingValueLimitText =
    "Warning: A maximum of 5 missing values can be specified!";
inline constexpr const char* kMissingValueSeparatorText = "A missing value cannot contain \",\" or \";\".";
inline constexpr const char* kMissingValueHint =
    "To learn how to enter missing values, please click on the help icon in the tool bar";
// The entries of the format list.
inline constexpr const char* kDateFormats[] = {"MMDDYYYY", "YYYYMMDD"};

class MissingValueEditor {
public:
    // `values` is gridMis (gridmis0 for File 2). The editor follows the removal of gridLink rows through
    // `grids`, which must outlive it.
    MissingValueEditor(ConfigGrids& grids, MissingSide side, CellTable& values);
    ~MissingValueEditor();
    MissingValueEditor(const MissingValueEditor&) = delete;
    MissingValueEditor& operator=(const MissingValueEditor&) = delete;

    // The empty grid of a freshly loaded window (InitMissingValueGrids); no row bound.
    void Init();
    // Lays the grid out for gridLink row `linkRow` and binds the editor to it (ShowMissingValues); a row
    // below 1 changes nothing. Returns the grid's current row afterwards (-1 when it has none).
    int Show(int linkRow);
    // The gridLink row bound, -1 for none.
    int BoundRow() const { return boundRow_; }
    bool DateLayout() const { return values_.Cols() == 2; }
    // Add and Remove are enabled in the plain layout only.
    bool AddRemoveEnabled() const { return !DateLayout(); }
    // The format cell (row 3 of the date layout) is edited through the format list only.
    static bool IsFormatCell(int row, int col) { return row == 3 && col == 1; }

    // The editor's text changed while row `row` of the grid is current (txtgrid_Change). A value holding
    // "," or ";" is refused: the message is returned and nothing changes. Blanks and tabs around a value
    // are not stored: the run compares values without them.
    std::string Edit(int row, const std::string& text);
    // A format chosen in the format list (Combofmt_Click).
    void ChooseFormat(const std::string& format);
    struct Step {
        std::string message; // red status text, empty when done
        int current = -1;    // the grid's current row afterwards; -1 when it has none
    };
    // Add with row `current` current: the limit message at five values; else a new empty last row and
    // the row after `current` current (the window then opens the editor there).
    Step Add(int current);
    // Remove the current value; the stored list is rebuilt from what remains.
    Step Remove(int current);

private:
    int Column() const { return side_ == MissingSide::File1 ? 9 : 19; }
    double ListWidth() const;
    void WriteBack();

    ConfigGrids& grids_;
    MissingSide side_;
    CellTable& values_;
    int boundRow_ = -1;
};

} // namespace veltro
