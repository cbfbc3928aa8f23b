#pragma once

#include "platform/forms/forms.h"

#include <functional>

// A text box laid over one cell of a grid at a time, so that the user types into the grid. The box is a
// control of the grid's form, placed by the grid's position; it edits rows and columns from 1 on. It stands
// for the cell's bytes (PlaceCellEditor, StoreCellEditor): a cell left unchanged keeps them.
namespace veltro::exports {

class GridCellEditor {
public:
    // Moves of moveNextCell: stay on the current cell, the next cell (on along the row, then to column 1
    // of the next row, from the last row back to row 1), one column left, one row up, one row down.
    enum Direction : int { kCurrent = 0, kNext = 1, kLeft = 2, kUp = 3, kDown = 4 };
    // How keys in the box behave. Preview: Tab, Enter and the arrows move only where a cell follows, and
    // only Up and Down write at the grid's edge. FieldList: every arrow, Tab and Enter writes the box's
    // text and moves as far as the grid allows, and the paging keys hand over to the grid.
    enum class Keys { Preview, FieldList };

    GridCellEditor(forms::FlexGrid& grid, forms::TextBox& box, Keys keys);

    // Writes the box's text into the current cell (except for kCurrent), moves, and lays the box over
    // the new current cell with that cell's text.
    void moveNextCell(int direction);
    void hide() { box_.setVisible(false); }
    void KeyDown(int& KeyCode, int Shift);
    // A box losing the focus with text in it writes the text into the cell it was opened on.
    void LostFocus();

    // Called after the box's text went into a cell.
    std::function<void(int row, int col)> written;
    int editRow() const { return editRow_; }
    int editCol() const { return editCol_; }

private:
    void write(int row, int col);
    void place();
    void toGrid(const QString& keys);

    forms::FlexGrid& grid_;
    forms::TextBox& box_;
    Keys keys_;
    int editRow_ = 1;
    int editCol_ = 1;
};

} // namespace veltro::exports
