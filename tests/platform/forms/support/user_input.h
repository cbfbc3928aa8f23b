#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTableView>
#include <QTest>

// What a person does with the mouse and the keyboard, on the real widgets behind the controls.
namespace veltro::forms::testing {

// A click on the centre of a grid cell, scrolled into view first as the user would.
inline void ClickCell(FlexGrid& grid, int row, int col) {
    auto* view = qobject_cast<QTableView*>(grid.widget());
    ASSERT_NE(view, nullptr);
    if (!view->viewport()->rect().contains(
            view->viewport()->mapFrom(view, grid.cellRectPixels(row, col).center())))
        view->scrollTo(view->model()->index(row, col));
    const QPoint centre = grid.cellRectPixels(row, col).center();
    QWidget* target = grid.widget()->childAt(centre);
    ASSERT_NE(target, nullptr) << "nothing drawn at cell " << row << ", " << col;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid.widget(), centre));
}

// How an entry of a drop-down list is chosen once the list is open: a click on it, or the arrow keys to
// it and Enter (the open list highlights the entry the box shows).
enum class PickBy { Mouse, Enter };

inline const char* PickByName(PickBy by) {
    return by == PickBy::Mouse ? "by mouse" : "by Enter";
}

// Opens the list of a combo box, as a click on its arrow does, and chooses the entry `text`.
inline void Pick(ComboBox& list, const QString& text, PickBy by = PickBy::Mouse) {
    auto* combo = qobject_cast<QComboBox*>(list.widget());
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text, Qt::MatchExactly);
    ASSERT_GE(index, 0) << "no entry " << text.toStdString();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible()) << "the list did not open";
    const QModelIndex entry = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    if (by == PickBy::Mouse) {
        view->scrollTo(entry);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
    } else {
        if (!view->currentIndex().isValid())
            QTest::keyClick(view, Qt::Key_Home);
        for (int steps = 0; view->currentIndex().row() != index && steps < combo->count(); ++steps)
            QTest::keyClick(view, view->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(view->currentIndex().row(), index);
        QTest::keyClick(view, Qt::Key_Return);
    }
    EXPECT_FALSE(view->isVisible()) << "the list stayed open";
}

} // namespace veltro::forms::testing
