/*
 * Fills and reads the tick-box grids and the order list from which an export's columns are chosen.
 * Rows built from a FieldList go into the grid through FillCheckRows, which also sizes the flags;
 * ShowTick then keeps picture and flag in step. TickedFields reads the flags, not the pictures,
 * and takes each field's place from the hidden columns. The grid must therefore be shaped and
 * filled before ticks are set or read, and SetExportOrder matches the list's entries to the ticked
 * fields by name.
 */
#include "frontend/export/check_grid.h"

#include "frontend/review/field_list.h"
#include "frontend/review/review_window.h"
#include "frontend/writers/merged_writer.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <algorithm>

namespace veltro::exports {

namespace {
constexpr double kRowHeight = 280;
}

void ShapeCheckGrid(forms::FlexGrid& grid, double nameWidth) {
    grid.setCols(5);
    grid.setColWidth(0, 1000);
    grid.setColWidth(3, 0);
    grid.setColWidth(4, 0);
    grid.setColWidth(1, 0);
    grid.setColWidth(2, nameWidth);
    grid.setRows(1);
}

std::vector<CheckRow> LayoutCheckRows(const FieldList& list) {
    std::vector<CheckRow> rows;
    for (const FieldRow& row : list.checkRows()) {
        rows.push_back({std::string(), row.name, row.start, row.length});
    }
    return rows;
}

std::vector<CheckRow> DelimitedCheckRows(FieldList& list) {
    list.getSeqNum();
    std::vector<CheckRow> rows;
    for (size_t i = 0; i < list.fieldNames.size(); ++i) {
        const std::int16_t seq = list.fieldPos[i];
        // A field whose column number is not above 0 gets an empty cell in place of the number.
        rows.push_back({std::string(), list.fieldNames[i], seq > 0 ? std::to_string(seq) : std::string(),
                        std::string()});
    }
    return rows;
}

void FillCheckRows(forms::FlexGrid& grid, const std::vector<CheckRow>& rows,
                   std::vector<std::int16_t>& flags) {
    grid.setRows(static_cast<int>(rows.size()) + 1);
    for (size_t k = 0; k < rows.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        grid.setRowHeight(r, kRowHeight);
        grid.setCellBytes(r, 0, rows[k][0]);
        grid.setCellBytes(r, 2, rows[k][1]);
        grid.setCellBytes(r, 3, rows[k][2]);
        grid.setCellBytes(r, 4, rows[k][3]);
    }
    // Three fields give a grid of 4 rows and 4 flags: rows 1 to 3 use entries 0 to 2, and entry 3
    // stays 0 as a spare.
    flags.assign(static_cast<size_t>(grid.Rows()), 0);
    for (int r = 1; r < grid.Rows(); ++r) {
        // ShowTick leaves column 0 of this row as the current cell, and the alignment set next
        // applies to that cell, so the order matters.
        ShowTick(grid, r, false, flags);
        // The box stands at the left; a NAACCR item number beside it, at the right.
        grid.setCellAlignment(forms::flexAlignRightCenter);
    }
    grid.setCol(0);
}

void ShowTick(forms::FlexGrid& grid, int row, bool on, std::vector<std::int16_t>& flags) {
    grid.setRow(row);
    grid.setCol(0);
    grid.setCellPicture(StatusPicture(on ? 1 : 3));
    // Ticked is stored as -1, the Visual Basic True. Row 0, the header, has no flag: its index
    // would wrap round and at() would throw.
    flags.at(static_cast<size_t>(row) - 1) = on ? -1 : 0;
}

std::optional<std::int16_t> GridPosition(const std::string& cell) {
    try {
        const std::int16_t value = vb::CInt(cell);
        if (value > 0) {
            // Zero, negative numbers and text whose conversion throws a VbError all end as
            // nothing, so callers have one case to test.
            return value;
        }
    } catch (const vb::VbError&) {
    }
    return std::nullopt;
}

std::optional<std::vector<TickedField>> TickedFields(const forms::FlexGrid& grid,
                                                     const std::vector<std::int16_t>& flags, int fileNo,
                                                     bool cutByLength) {
    std::vector<TickedField> fields;
    for (int r = 1; r < grid.Rows() && static_cast<size_t>(r) <= flags.size(); ++r) {
        if (flags[static_cast<size_t>(r) - 1] == 0) {
            continue;
        }
        const auto start = GridPosition(grid.CellBytes(r, 3));
        // Without cutting by length, column 4 is not read and a length of 0 stands in, so only the
        // start can fail the test below.
        const auto length = cutByLength ? GridPosition(grid.CellBytes(r, 4)) : std::optional<std::int16_t>(0);
        if (!start || !length) {
            forms::MsgBox(QStringLiteral("The field ") + grid.TextMatrix(r, 2) +
                              QStringLiteral(" has no position in the description of File ") +
                              QString::number(fileNo) + QLatin1Char('.'),
                          forms::vbOKOnly + forms::vbExclamation);
            // One bad field discards the whole result. An empty optional means refused, while an
            // empty vector means that nothing is ticked.
            return std::nullopt;
        }
        fields.push_back({grid.CellBytes(r, 2), *start, *length});
    }
    return fields;
}

void MoveListEntry(forms::ListBox& list, int step) {
    const int i = list.ListIndex();
    const int j = i + step;
    if (i < 0 || j < 0 || j >= list.ListCount()) {
        return;
    }
    // The text is copied before its entry is removed. Moving A down in A, B, C leaves B, C, and
    // inserting at index 1 gives B, A, C.
    const std::string entry = list.ListBytes(i);
    list.RemoveItem(i);
    list.AddItemBytes(entry, j);
    list.setListIndex(j);
}

void SetExportOrder(const forms::ListBox& list, const std::vector<std::string>& tickedNames,
                    MergeRequest& request) {
    request.columnNames.clear();
    request.exportOrder.clear();
    for (int i = 0; i < list.ListCount(); ++i) {
        const std::string entry = list.ListBytes(i);
        const auto found = std::find(tickedNames.begin(), tickedNames.end(), entry);
        // With ticked names A, B and list entries B, A the order becomes 1, 0 and then the spare
        // 0. An entry not found gets the number of ticked names as its index.
        request.exportOrder.push_back(static_cast<std::int16_t>(found - tickedNames.begin()));
        request.columnNames.push_back(found != tickedNames.end() ? *found : std::string());
    }
    request.columnNames.emplace_back();
    request.exportOrder.push_back(0);
}

} // namespace veltro::exports
