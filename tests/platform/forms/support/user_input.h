#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/typing.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

// What a person does with the mouse and the keyboard, on the real widgets behind the controls.
namespace veltro::forms::testing {

namespace detail {

// The centre of a grid cell in the grid's own pixels, the cell scrolled into view first as the user would.
inline QPoint CellCentre(FlexGrid& grid, int row, int col) {
    auto* view = qobject_cast<QTableView*>(grid.widget());
    EXPECT_NE(view, nullptr);
    if (view && !view->viewport()->rect().contains(
                    view->viewport()->mapFrom(view, grid.cellRectPixels(row, col).center())))
        view->scrollTo(view->model()->index(row, col));
    return grid.cellRectPixels(row, col).center();
}

} // namespace detail

// A click on the centre of a grid cell, scrolled into view first as the user would.
inline void ClickCell(FlexGrid& grid, int row, int col) {
    const QPoint centre = detail::CellCentre(grid, row, col);
    QWidget* target = grid.widget()->childAt(centre);
    ASSERT_NE(target, nullptr) << "nothing drawn at cell " << row << ", " << col;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid.widget(), centre));
}

// A click where a grid cell is drawn, landing on whatever the window shows on top there: an editor laid
// over the grid that reaches into the cell takes the click, as it takes the user's.
inline void ClickWhereCellIs(FlexGrid& grid, int row, int col) {
    QWidget* window = grid.widget()->window();
    const QPoint centre = grid.widget()->mapTo(window, detail::CellCentre(grid, row, col));
    QWidget* target = window->childAt(centre);
    ASSERT_NE(target, nullptr) << "nothing drawn at cell " << row << ", " << col;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, centre));
}

// Chooses a menu item of `form`'s menu bar with the mouse: `path` runs from the top menu to the item, and a
// click on each entry between opens its submenu.
inline void ChooseMenu(Form& form, std::initializer_list<Menu*> path) {
    ASSERT_GE(path.size(), 2U);
    QMenuBar* bar = form.window()->menuBar();
    const Menu* open = *path.begin();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(open->action()).center());
    for (auto item = path.begin() + 1; item != path.end(); open = *item++) {
        QMenu* menu = open->menu();
        ASSERT_TRUE(menu && QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            << open->Name().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry((*item)->action()).center());
    }
}

// Acts on the form `F` once it shows, as a person at a dialog that a command opens: the command's own events
// (a menu closing, a modal showing) run first.
template <class F> void WhenShown(const std::function<void(F&)>& act, int triesLeft = 500) {
    QTimer::singleShot(10, [act, triesLeft] {
        if (forms::isLoaded<F>() && forms::get<F>().Visible()) {
            act(forms::get<F>());
        } else if (triesLeft > 0) {
            WhenShown<F>(act, triesLeft - 1);
        } else {
            ADD_FAILURE() << "the window never showed";
        }
    });
}

using veltro::forms::TypeKeys;

// Replaces the text of a box as a person does: a click into it, Ctrl+A, and `text` typed over the selection.
inline void TypeOver(Control& box, const QString& text) {
    QTest::mouseClick(box.widget(), Qt::LeftButton);
    QTest::keyClick(box.widget(), Qt::Key_A, Qt::ControlModifier);
    TypeKeys(box.widget(), text);
}

// Which half of a character the pointer is on.
enum class Half { Left, Right };

// A double-click with the left button on one half of character `index` of a line edit, as a person's: press,
// release, press that Qt tells as a double-click, release. The character is to be in view.
inline void DoubleClickCharacter(QLineEdit* line, int index, Half half) {
    ASSERT_NE(line, nullptr);
    ASSERT_LT(index, line->text().size());
    // The caret place nearest to a point passes from before to after the character at its middle.
    const int y = line->height() / 2;
    int middle = 0;
    while (middle < line->width() && line->cursorPositionAt(QPoint(middle, y)) <= index)
        ++middle;
    ASSERT_LT(middle, line->width()) << "character " << index << " is out of view";
    const QPoint at(half == Half::Left ? middle - 1 : middle, y);
    QTest::mousePress(line, Qt::LeftButton, {}, at);
    QTest::mouseRelease(line, Qt::LeftButton, {}, at);
    QTest::mouseDClick(line, Qt::LeftButton, {}, at);
    QTest::mouseRelease(line, Qt::LeftButton, {}, at);
}

// How an item of a menu that is open is chosen: a click on it, or the arrow keys to it and Enter.
enum class ChooseBy { Click, Keys };

// Opens the context menu of `box` as a right click at `at` (in the box's pixels) does, the menu event sent
// where Qt sends it (to the widget under the pointer, then to its parents), and chooses the item `item`: its
// text without '&' and shortcut. False, the menu closed unchosen by Escape, where the item is disabled.
inline bool ChooseFromContextMenu(QWidget* box, QPoint at, const QString& item,
                                  ChooseBy by = ChooseBy::Click) {
    QWidget* under = box->childAt(at);
    if (!under)
        under = box;
    const QPoint there = under->mapFrom(box, at);
    QTest::mouseClick(under, Qt::RightButton, {}, there);
    QContextMenuEvent event(QContextMenuEvent::Mouse, there, under->mapToGlobal(there));
    QCoreApplication::sendEvent(under, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        ADD_FAILURE() << "no context menu opened";
        return false;
    }
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == item)
            chosen = action;
    }
    EXPECT_NE(chosen, nullptr) << "no item " << item.toStdString();
    if (!chosen || !chosen->isEnabled()) {
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu stayed open";
        return false;
    }
    if (by == ChooseBy::Click) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    } else {
        for (qsizetype steps = 0; menu->activeAction() != chosen && steps < menu->actions().size(); ++steps)
            QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_EQ(menu->activeAction(), chosen) << "the keys never reached " << item.toStdString();
        QTest::keyClick(menu, Qt::Key_Return);
    }
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu stayed open";
    return true;
}

// The same, at the middle of the box.
inline bool ChooseFromContextMenu(QWidget* box, const QString& item, ChooseBy by = ChooseBy::Click) {
    return ChooseFromContextMenu(box, box->rect().center(), item, by);
}

// How the user leaves a box after typing into it.
enum class LeaveBy { Return, Tab, Click };

inline const char* LeaveByName(LeaveBy by) {
    return by == LeaveBy::Return ? "by Return" : by == LeaveBy::Tab ? "by Tab" : "by a click elsewhere";
}

// Types `text` where the keyboard is, then leaves by Return, by Tab or by a click on `elsewhere`.
inline void TypeAndLeave(const QString& text, LeaveBy by, Control& elsewhere) {
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr) << "nothing has the keyboard";
    TypeKeys(typedInto, text);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the keyboard went nowhere while typing";
    switch (by) {
    case LeaveBy::Return:
        QTest::keyClick(focus, Qt::Key_Return);
        break;
    case LeaveBy::Tab:
        QTest::keyClick(focus, Qt::Key_Tab);
        break;
    case LeaveBy::Click:
        QTest::mouseClick(elsewhere.widget(), Qt::LeftButton);
        break;
    }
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

// A key pressed while a list dropped down is open: the window system sends it to the list, its shortcut
// override first.
inline void KeyInOpenList(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "no list is open";
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key, modifiers);
}

// The same, for a key that closes the list.
inline void PressInOpenList(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    KeyInOpenList(key, modifiers);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list stayed open";
}

// Makes the form's window the one the keyboard goes to, as a click on its title bar does, and waits until the
// platform says so: a click into the window then moves the focus as it moves the user's.
inline void Activate(Form& form) {
    QWindow* native = form.frameWidget()->window()->windowHandle();
    ASSERT_NE(native, nullptr) << form.Name().toStdString() << " is not shown";
    native->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([native] { return QGuiApplication::focusWindow() == native; }))
        << form.Name().toStdString() << " never took the keyboard";
}

// The window the form stands in (its MDI parent's for an MDI child) uncovered by the window manager, as
// when another window over it goes or it is restored from the task bar: the platform tells it that it is
// exposed whole.
inline void Uncover(Form& form) {
    QWindow* native = form.window()->window()->windowHandle();
    ASSERT_NE(native, nullptr) << form.Name().toStdString() << " is not shown";
    QExposeEvent exposed(QRegion(QRect(QPoint(), native->size())));
    QCoreApplication::sendEvent(native, &exposed);
}

} // namespace veltro::forms::testing
