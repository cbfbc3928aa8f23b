/*
 * Gives the grid logic one way to read and change cells, whether they live in memory or in a
 * window. TextCells keeps its own rows of equal length and checks each access to a cell, throwing
 * a VbError on a bad index. FlexGridCells holds no cells and passes each call on to its grid.
 */
#include "frontend/configuration/cell_table.h"

#include "platform/forms/flex_grid.h"
#include "platform/text/vb_values.h"

#include <QString>

#include <algorithm>

namespace veltro {

void TextCells::Shape(int rows, int cols, int fixedRows, int fixedCols) {
    cols_ = cols;
    // Existing rows get the new width before SetRows adds rows of that width. Check tests against
    // cols_ alone, so a row of another length would be read past its end.
    for (auto& row : cells_) {
        row.resize(static_cast<size_t>(cols));
    }
    SetRows(rows);
    fixedRows_ = std::min(fixedRows, rows);
    fixedCols_ = std::min(fixedCols, cols);
}

void TextCells::SetRows(int rows) {
    if (rows < 0) {
        throw vb::VbError(vb::kInvalidProcedureCall);
    }
    cells_.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols_)));
    fixedRows_ = std::min(fixedRows_, rows);
    // Heights of dropped rows go too, or a row added later would inherit one. SetRows(3) forgets
    // rows 3 and up.
    heights_.erase(heights_.lower_bound(rows), heights_.end());
}

void TextCells::RemoveRow(int row) {
    Check(row, 0);
    cells_.erase(cells_.begin() + row);
    std::map<int, double> heights;
    // Heights follow their rows: when row 2 is removed, the height of row 5 becomes that of row 4.
    for (const auto& [r, h] : heights_) {
        if (r != row) {
            heights[r > row ? r - 1 : r] = h;
        }
    }
    heights_.swap(heights);
}

std::string TextCells::Text(int row, int col) const {
    Check(row, col);
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TextCells::SetText(int row, int col, std::string_view text) {
    Check(row, col);
    cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = std::string(text);
}

double TextCells::ColWidth(int col) const {
    auto it = widths_.find(col);
    return it == widths_.end() ? -1 : it->second;
}

double TextCells::RowHeight(int row) const {
    auto it = heights_.find(row);
    return it == heights_.end() ? -1 : it->second;
}

const std::vector<std::string>& TextCells::RowTexts(int row) const {
    Check(row, 0);
    return cells_[static_cast<size_t>(row)];
}

void TextCells::Check(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= cols_) {
        throw vb::VbError(vb::kSubscriptOutOfRange);
    }
}

int FlexGridCells::Rows() const {
    return grid_.Rows();
}

int FlexGridCells::Cols() const {
    return grid_.Cols();
}

void FlexGridCells::Shape(int rows, int cols, int fixedRows, int fixedCols) {
    // The counts go first, so that the fixed bands are set on a grid that already has those rows
    // and columns.
    grid_.setCols(cols);
    grid_.setRows(rows);
    grid_.setFixedRows(std::min(fixedRows, rows));
    grid_.setFixedCols(std::min(fixedCols, cols));
}

void FlexGridCells::SetRows(int rows) {
    grid_.setRows(rows);
}

void FlexGridCells::RemoveRow(int row) {
    grid_.RemoveItem(row);
}

std::string FlexGridCells::Text(int row, int col) const {
    return grid_.CellBytes(row, col);
}

void FlexGridCells::SetText(int row, int col, std::string_view text) {
    grid_.setCellBytes(row, col, text);
}

void FlexGridCells::SetColWidth(int col, double twips) {
    grid_.setColWidth(col, twips);
}

void FlexGridCells::SetRowHeight(int row, double twips) {
    grid_.setRowHeight(row, twips);
}

} // namespace veltro
