/*
 * Lets one text box serve as the editor for whichever grid cell is current. Keys in the box arrive
 * at KeyDown, which picks a direction; moveNextCell then stores the text, moves the grid's current
 * cell and lays the box over it through place(). The cell remembered there is the one LostFocus
 * writes to.
 */
#include "frontend/export/grid_cell_editor.h"

#include "platform/forms/send_keys.h"
#include "platform/forms/window_helpers.h"

namespace veltro::exports {

using namespace forms;

GridCellEditor::GridCellEditor(FlexGrid& grid, TextBox& box, Keys keys)
    : grid_(grid), box_(box), keys_(keys) {
    box_.setVisible(false);
}

void GridCellEditor::write(int row, int col) {
    // A remembered cell may lie outside a grid that has since become smaller; such a write is
    // dropped and the callback is not called.
    if (row < 0 || col < 0 || row >= grid_.Rows() || col >= grid_.Cols()) {
        return;
    }
    StoreCellEditor(box_, grid_, row, col);
    if (written) {
        written(row, col);
    }
}

void GridCellEditor::moveNextCell(int direction) {
    if (grid_.Rows() < 2 || grid_.Cols() < 2) {
        return; // no cell to edit
    }
    const int row = grid_.Row(), col = grid_.Col();
    const int lastRow = grid_.Rows() - 1, lastCol = grid_.Cols() - 1;
    // The text is stored before the current cell changes, since afterwards the box would belong to
    // another cell.
    if (direction != kCurrent) {
        write(row, col);
    }
    switch (direction) {
    case kNext:
        if (col < lastCol) {
            grid_.setCol(col + 1);
        } else {
            // With 4 rows and 3 columns, Next on row 3, column 2 goes to row 1, column 1; row 0
            // and column 0 are never entered.
            grid_.setRow(row < lastRow ? row + 1 : 1);
            grid_.setCol(1);
        }
        break;
    case kLeft:
        if (col > 1) {
            grid_.setCol(col - 1);
        }
        break;
    case kUp:
        if (row > 1) {
            grid_.setRow(row - 1);
        }
        break;
    case kDown:
        if (row < lastRow) {
            grid_.setRow(row + 1);
        }
        break;
    default:
        break;
    }
    place();
}

void GridCellEditor::place() {
    editRow_ = grid_.Row();
    editCol_ = grid_.Col();
    PlaceCellEditor(grid_, box_);
}

void GridCellEditor::toGrid(const QString& keys) {
    hide();
    grid_.SetFocus();
    if (!keys.isEmpty()) {
        SendKeys(keys, false, grid_.widget());
    }
}

void GridCellEditor::KeyDown(int& KeyCode, int Shift) {
    const int row = grid_.Row(), col = grid_.Col();
    const int lastRow = grid_.Rows() - 1, lastCol = grid_.Cols() - 1;
    const bool preview = keys_ == Keys::Preview;
    // In the preview a key moves only where a cell follows, else the box keeps it (the caret moves); in a
    // field list it always writes.
    auto move = [&](int direction, bool follows) {
        if (!preview || follows) {
            // A zeroed key code marks the key as used, so the box does not act on it too.
            KeyCode = 0;
            moveNextCell(direction);
        }
    };
    switch (KeyCode) {
    case vbKeyTab:
    case vbKeyReturn:
        move(kNext, col < lastCol);
        break;
    case vbKeyLeft:
        move(kLeft, col > 1);
        break;
    case vbKeyRight:
        // In a field list, Right in the last column must not reach kNext, which would wrap to the
        // next row.
        if (preview || col < lastCol) {
            move(kNext, col < lastCol);
        } else {
            KeyCode = 0;
            write(row, col); // nothing lies right of the last column
        }
        break;
    case vbKeyUp:
    case vbKeyDown: {
        const bool up = KeyCode == vbKeyUp;
        if (preview) {
            write(row, col);
        }
        move(up ? kUp : kDown, up ? row > 1 : row < lastRow);
        break;
    }
    case vbKeyEscape:
        KeyCode = 0;
        toGrid(QString());
        break;
    case vbKeyPageDown:
    case vbKeyPageUp:
        if (!preview) {
            const bool down = KeyCode == vbKeyPageDown;
            KeyCode = 0;
            toGrid(down ? QStringLiteral("{PGDN}") : QStringLiteral("{PGUP}"));
        }
        break;
    case vbKeyHome:
    case vbKeyEnd:
        if (!preview && (Shift & vbCtrlMask)) {
            const bool home = KeyCode == vbKeyHome;
            KeyCode = 0;
            toGrid(home ? QStringLiteral("^{HOME}") : QStringLiteral("^{END}"));
        }
        break;
    default:
        break;
    }
}

void GridCellEditor::LostFocus() {
    if (!box_.Text().isEmpty()) {
        // Uses the remembered cell, as a click may already have made another one current. An empty
        // box writes nothing here.
        write(editRow_, editCol_);
    }
    hide();
}

} // namespace veltro::exports
