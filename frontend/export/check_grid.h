#pragma once

#include "platform/forms/forms.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The check-box field grids of the export dialogs: column 0 the box (with a NAACCR item number), column 2
// the name, hidden columns 3 and 4 the start or sequence number and the length.
namespace veltro {
class FieldList;
}

namespace veltro::exports {

// A field row: the bytes of column 0, 2, 3 and 4.
using CheckRow = std::array<std::string, 4>;

// Five columns of the widths the dialogs use (the box 1000 twips, the name `nameWidth`, the rest hidden)
// and no field rows.
void ShapeCheckGrid(forms::FlexGrid& grid, double nameWidth);
// The rows of a record layout's fields, and of a delimited file's fields with their column numbers.
std::vector<CheckRow> LayoutCheckRows(const FieldList& list);
std::vector<CheckRow> DelimitedCheckRows(FieldList& list);
// Gives the grid one row a field after its header, every box empty, and `flags` one entry a grid row.
void FillCheckRows(forms::FlexGrid& grid, const std::vector<CheckRow>& rows,
                   std::vector<std::int16_t>& flags);
// Shows row `row`'s box ticked or empty and sets its flag (entry row - 1).
void ShowTick(forms::FlexGrid& grid, int row, bool on, std::vector<std::int16_t>& flags);
// A whole number above 0 in a grid cell, or nothing.
std::optional<std::int16_t> GridPosition(const std::string& cell);
// Moves the selected entry of a list box up (-1) or down (1) with its selection and its bytes.
void MoveListEntry(forms::ListBox& list, int step);

// A ticked field and where it lies: its start or column number and, when cut by length, its length.
struct TickedField {
    std::string name; // the bytes its cell stands for
    std::int16_t start = 0;
    std::int16_t length = 0;
};
// The ticked fields of a grid in row order. A ticked field without a usable place shows "The field <name>
// has no position in the description of File <n>." and gives nothing.
std::optional<std::vector<TickedField>> TickedFields(const forms::FlexGrid& grid,
                                                     const std::vector<std::int16_t>& flags, int fileNo,
                                                     bool cutByLength);

struct MergeRequest;
// The export columns in list order: for each entry its name among the ticked fields (empty when it names
// none) and that name's index, each list ended by its spare entry.
void SetExportOrder(const forms::ListBox& list, const std::vector<std::string>& tickedNames,
                    MergeRequest& request);

} // namespace veltro::exports
