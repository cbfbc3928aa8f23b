#pragma once

#include "platform/forms/forms.h"
#include "tests/platform/forms/support/user_input.h"

#include <QCoreApplication>
#include <QRect>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The editors the configuration windows lay over grid cells, worked as a registrar works them: a click on
// a cell just below one whose editor is open, typing, and leaving the editor.
namespace veltro::test_support {

template <class T> T& NamedControl(forms::Form& form, const char* name) {
    for (forms::Control* c : form.Controls()) {
        if (c->Name() == QLatin1String(name)) {
            if (auto* control = dynamic_cast<T*>(c)) {
                return *control;
            }
        }
    }
    throw std::runtime_error(std::string("no control ") + name);
}

// The editor covers the cell, within one pixel, and reaches into no other row.
inline void ExpectCoversCell(forms::Control& editor, forms::FlexGrid& grid, int row, int col) {
    const QRect cell = grid.cellRectPixels(row, col);
    const QRect drawn(grid.widget()->mapTo(editor.widget()->parentWidget(), cell.topLeft()), cell.size());
    const QRect at = editor.widget()->geometry();
    EXPECT_TRUE(editor.Visible());
    EXPECT_NEAR(at.left(), drawn.left(), 1);
    EXPECT_NEAR(at.top(), drawn.top(), 1);
    EXPECT_GE(at.width(), drawn.width() - 1);
    EXPECT_NEAR(at.height(), drawn.height(), 1);
}

struct CellEdit {
    const char* grid; // the grid clicked
    int row;          // the cell edited (row, col); the same column of the row above is clicked first
    int col;
    const char* editor; // what the window lays over the cell
    const char* typed;
    const char* holds; // the cell once the editor is left
    int linkRow = 0;   // a matching row clicked first, whose missing values the grid shows
};

inline void EditCell(forms::Form& window, const CellEdit& edit, forms::testing::LeaveBy by,
                     forms::Control& elsewhere) {
    using forms::testing::ClickWhereCellIs;
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    if (edit.linkRow > 0) {
        ClickWhereCellIs(NamedControl<forms::FlexGrid>(window, "gridLink"), edit.linkRow, 2);
        settle();
    }
    forms::FlexGrid& grid = NamedControl<forms::FlexGrid>(window, edit.grid);
    forms::Control& editor = NamedControl<forms::Control>(window, edit.editor);
    const QString above = grid.TextMatrix(edit.row - 1, edit.col);
    ClickWhereCellIs(grid, edit.row - 1, edit.col);
    settle();
    ClickWhereCellIs(grid, edit.row, edit.col);
    settle();
    ASSERT_EQ(grid.Row(), edit.row) << "the click reached another row";
    ExpectCoversCell(editor, grid, edit.row, edit.col);
    forms::testing::TypeAndLeave(QString::fromUtf8(edit.typed), by, elsewhere);
    settle();
    EXPECT_EQ(grid.TextMatrix(edit.row, edit.col), QString::fromUtf8(edit.holds));
    EXPECT_EQ(grid.TextMatrix(edit.row - 1, edit.col), above);
}

// The edits in turn, on one window.
inline void EditCells(forms::Form& window, const std::vector<CellEdit>& edits, forms::testing::LeaveBy by,
                      forms::Control& elsewhere) {
    for (const CellEdit& edit : edits) {
        SCOPED_TRACE(std::string(edit.grid) + " " + std::to_string(edit.row) + "," +
                     std::to_string(edit.col));
        EditCell(window, edit, by, elsewhere);
    }
}

// The edits on a window shown afresh for each way of leaving an editor; `elsewhere` names the control
// clicked to leave one.
inline void EditCellsLeavingEachWay(const std::function<forms::Form&()>& show,
                                    const std::vector<CellEdit>& edits, const char* elsewhere) {
    using forms::testing::LeaveBy;
    for (LeaveBy by : {LeaveBy::Return, LeaveBy::Tab, LeaveBy::Click}) {
        SCOPED_TRACE(forms::testing::LeaveByName(by));
        forms::Form& window = show();
        window.frameWidget()->activateWindow();
        QCoreApplication::processEvents();
        EditCells(window, edits, by, NamedControl<forms::Control>(window, elsewhere));
        EXPECT_TRUE(window.Unload());
        forms::DestroyAllForms();
    }
}

} // namespace veltro::test_support
