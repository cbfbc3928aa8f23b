#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veltro::forms {
class FlexGrid;
}

// The cells of one configuration grid as the grid logic sees them: texts by row and column, the row and
// column counts, the fixed bands, widths and heights. The logic of the configuration windows works on this
// interface only, so that it runs without a window; a window binds each of its flex grids through a
// FlexGridCells, tests use TextCells.
namespace veltro {

class CellTable {
public:
    virtual ~CellTable() = default;

    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    // Sets the counts and the fixed bands in an order the grid accepts; cells that still fit are kept.
    virtual void Shape(int rows, int cols, int fixedRows, int fixedCols) = 0;
    // Changes the row count only (the fixed bands stay where they fit).
    virtual void SetRows(int rows) = 0;
    virtual void RemoveRow(int row) = 0;
    virtual std::string Text(int row, int col) const = 0;
    virtual void SetText(int row, int col, std::string_view text) = 0;
    // Twips, already scaled.
    virtual void SetColWidth(int col, double twips) = 0;
    virtual void SetRowHeight(int row, double twips) = 0;
};

// A plain table of texts that remembers what the logic set, for tests and for logic without a grid.
class TextCells : public CellTable {
public:
    int Rows() const override { return static_cast<int>(cells_.size()); }
    int Cols() const override { return cols_; }
    void Shape(int rows, int cols, int fixedRows, int fixedCols) override;
    void SetRows(int rows) override;
    void RemoveRow(int row) override;
    std::string Text(int row, int col) const override;
    void SetText(int row, int col, std::string_view text) override;
    void SetColWidth(int col, double twips) override { widths_[col] = twips; }
    void SetRowHeight(int row, double twips) override { heights_[row] = twips; }

    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    // -1 where nothing was set.
    double ColWidth(int col) const;
    double RowHeight(int row) const;
    // The texts of one row, columns 0 to Cols - 1.
    const std::vector<std::string>& RowTexts(int row) const;

private:
    void Check(int row, int col) const;

    std::vector<std::vector<std::string>> cells_;
    int cols_ = 0;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    std::map<int, double> widths_;
    std::map<int, double> heights_;
};

// A window's flex grid seen as a CellTable: a cell's text is the bytes it holds (as filled, or the UTF-8 of
// text code set there), shown by DisplayText. The grid must outlive this object.
class FlexGridCells : public CellTable {
public:
    explicit FlexGridCells(forms::FlexGrid& grid) : grid_(grid) {}

    int Rows() const override;
    int Cols() const override;
    void Shape(int rows, int cols, int fixedRows, int fixedCols) override;
    void SetRows(int rows) override;
    void RemoveRow(int row) override;
    std::string Text(int row, int col) const override;
    void SetText(int row, int col, std::string_view text) override;
    void SetColWidth(int col, double twips) override;
    void SetRowHeight(int row, double twips) override;

    forms::FlexGrid& grid() { return grid_; }

private:
    forms::FlexGrid& grid_;
};

} // namespace veltro
