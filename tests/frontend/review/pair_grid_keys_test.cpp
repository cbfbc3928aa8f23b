// The pair grid under the keys: Find's place, Page Down and the arrows, the marking keys and F2 acting on
// the row in view, and the page bar of the uncertain-only display.
#include "frontend/review/dlg_find.h"
#include "frontend/review/dlg_range.h"
#include "frontend/review/review_commands.h"
#include "tests/frontend/review/review_window_fixture.h"
#include "tests/frontend/review/test_main_window.h"

#include "platform/forms/screenshot.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include <filesystem>

namespace veltro {
namespace {

using namespace review_test;

class PairGridKeys : public ReviewWindowTest {
protected:
    // The window shown and active over a database report of `pairs`, the range dialog taking all of them.
    Report& Show(const std::vector<ReportPair>& pairs) {
        const int n = static_cast<int>(pairs.size());
        handlers[QStringLiteral("DlgRange")] = [n](forms::Form& f) {
            auto& d = static_cast<DlgRange&>(f);
            d.Text2.setText(QString::number(n));
            d.OKButton.click();
        };
        Report& w = OpenDatabaseReport(folder, pairs);
        w.Show();
        Activate(w);
        return w;
    }
    static void Activate(Report& w) {
        w.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.window()));
        settle();
    }
    // Find, opened from the top bar's first cell: `text` typed, the name column chosen, Find Next, Cancel.
    void FindName(Report& w, const QString& text) {
        QTimer::singleShot(0, [text] {
            auto& d = forms::forms::get<DlgFind>();
            QTest::keyClicks(d.Text1.widget(), text);
            QTest::keyClick(d.Combo1.widget(), Qt::Key_Down);
            QTest::keyClick(d.Combo1.widget(), Qt::Key_Down);
            ASSERT_EQ(d.Combo1.Text(), QStringLiteral("name"));
            QTest::mouseClick(d.OKButton.widget(), Qt::LeftButton);
            QTest::mouseClick(d.CancelButton.widget(), Qt::LeftButton);
        });
        clickCell(w.MSHFlexGrid2, 0, 0);
        settle();
    }
    // What the review showed while the Find dialog was still open and active, after one Find Next of `text`
    // in the name column.
    struct WhileFinding {
        int row = -1, col = -1;
        bool dialogActive = false, gridFocus = true;
        QImage grid;   // the review grid
        QImage screen; // the review window with the dialog over it, as they stand on the screen
    };
    static WhileFinding FindKeepingTheDialog(Report& w, const QString& text) {
        static WhileFinding seen;
        seen = {};
        QTimer::singleShot(0, [text] {
            auto& d = forms::forms::get<DlgFind>();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
            QTest::keyClicks(d.Text1.widget(), text);
            QTest::keyClick(d.Combo1.widget(), Qt::Key_Down);
            QTest::keyClick(d.Combo1.widget(), Qt::Key_Down);
            EXPECT_EQ(d.Combo1.Text(), QStringLiteral("name"));
            QTest::mouseClick(d.OKButton.widget(), Qt::LeftButton);
            settle();
            auto& report = forms::forms::get<Report>();
            const forms::FlexGrid& g = report.MSHFlexGrid1;
            seen.row = g.Row();
            seen.col = g.Col();
            seen.dialogActive = QApplication::activeWindow() == d.window();
            seen.gridFocus = g.widget()->hasFocus();
            seen.grid = g.widget()->grab().toImage();
            const QRect back = report.frameWidget()->frameGeometry();
            const QRect front = d.frameWidget()->frameGeometry();
            const QRect both = back.united(front);
            seen.screen = QImage(both.size(), QImage::Format_RGB32);
            seen.screen.fill(Qt::darkGray);
            QPainter painter(&seen.screen);
            painter.drawImage(back.topLeft() - both.topLeft(), forms::GrabForm(report));
            painter.drawImage(front.topLeft() - both.topLeft(), forms::GrabForm(d));
            painter.end();
            QTest::mouseClick(d.CancelButton.widget(), Qt::LeftButton);
        });
        clickCell(w.MSHFlexGrid2, 0, 0);
        settle();
        return seen;
    }
    // The last grid row shown whole.
    static int LastVisibleRow(const forms::FlexGrid& g) {
        const int bottom = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->geometry().bottom();
        int row = g.TopRow();
        while (row + 1 < g.Rows() && g.cellRectPixels(row + 1, 1).bottom() <= bottom) {
            ++row;
        }
        return row;
    }
    static void Key(forms::FlexGrid& g, Qt::Key key) {
        QTest::keyClick(g.widget(), key);
        settle();
    }

    TempProgramFolder folder;
    // Where the grid stood after each Find Next.
    struct Place {
        int row, top, lastVisible;
    };
    inline static std::vector<Place> found;
};

TEST_F(PairGridKeys, FindSelectsTheFoundCellF2ShowsItsPairAndMMarksTheNext) {
    Report& w = Show(NamePairs(2000));
    forms::FlexGrid& g = w.MSHFlexGrid1;
    // Sorted by the name column as text: SMITH0, SMITH1, SMITH10, SMITH100, SMITH1000, ...
    fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
    clickCell(g, 3, 6, Qt::RightButton);
    // The legend's first cell opens Find; Find Next looks for the value in the name column.
    FindName(w, QStringLiteral("smith1156"));
    // The window is active again once the dialog has gone, as under a window manager.
    Activate(w);
    EXPECT_TRUE(fake.MessageBoxes().empty());
    // The found cell (the pair's File 1 value comes first) is the current cell, in the top row, and the
    // grid has the keys.
    const int row = g.Row();
    EXPECT_EQ(g.Col(), 6);
    EXPECT_EQ(g.TopRow(), row);
    EXPECT_EQ(g.TextMatrix(row, 6), QStringLiteral("smith1156"));
    EXPECT_EQ(g.HighLight(), forms::flexHighlightAlways);
    EXPECT_TRUE(g.widget()->hasFocus());

    QString linkage;
    EXPECT_EQ(PairViewRow(g, &linkage), row);
    EXPECT_EQ(linkage, QStringLiteral("Linkage ID=1157"));
    // After the view the next pair in the grid's order is current, and M marks it.
    EXPECT_EQ(g.Row(), row + 2);
    Key(g, Qt::Key_M);
    const ReviewState& r = TheReview();
    const auto next = static_cast<size_t>(r.pairOfRow(row + 2));
    EXPECT_EQ(r.pairStatus[next], 1);
    EXPECT_EQ(r.pairLines[2 * next + 1].substr(0, 10), "      1158");
    EXPECT_EQ(r.pairStatus[static_cast<size_t>(r.pairOfRow(row))], 3);
    EXPECT_EQ(r.numchecked(), 1);
}

// F2 in the grid shows the pair of the current row, from its first row or its second, and once the view
// has closed (OK, Cancel or its close box) the next pair's first row is current: M marks that pair. The
// Data menu's "Pair View..." chosen with the mouse shows the same pair and moves on to nothing; F2 on the
// header row shows the first pair as the menu entry does. However the view closes, the grid is back at the
// status column, in view.
TEST_F(PairGridKeys, F2ShowsThePairAndMovesOnToTheNextPairTheMenuEntryDoesNot) {
    Report& w = Show(NamePairs(12));
    // Narrower than the grid, its last columns out of view; as high as before, every row in view.
    w.Move(0, 0, 6000, w.Height());
    settle();
    forms::FlexGrid& g = w.MSHFlexGrid1;
    ReviewState& r = TheReview();
    constexpr int kIdCol = 3; // in view
    ASSERT_GT(g.cellRectPixels(1, g.Cols() - 1).left(),
              static_cast<QAbstractScrollArea*>(g.widget())->viewport()->geometry().right());
    struct Case {
        int row;           // where the pair's row is current: pair 3 (index 2) takes rows 5 and 6
        bool menu;         // the Data menu's entry clicked rather than F2
        const char* close; // how the pair view is closed: "OK", "Cancel" or "close box"
        int shown;         // the first row of the pair the view shows
        int rowAfter;
        int marked; // the pair M marks then
    };
    const Case cases[] = {
        {5, false, "OK", 5, 7, 3},     {6, false, "OK", 5, 7, 3},        {5, false, "Cancel", 5, 7, 3},
        {6, false, "Cancel", 5, 7, 3}, {5, false, "close box", 5, 7, 3}, {5, true, "OK", 5, 6, 2},
        {0, false, "Cancel", 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << (c.menu ? " menu " : " F2 ") << c.close);
        std::fill(r.pairStatus.begin(), r.pairStatus.end(), std::int16_t{3});
        g.setTopRow(1);
        settle();
        clickCell(g, c.row, kIdCol);
        ASSERT_EQ(g.Row(), c.row);
        ASSERT_EQ(g.LeftCol(), 0);
        int shown = -1;
        QTimer::singleShot(0, [&shown, &c] {
            auto* view = dynamic_cast<dataform*>(forms::FindForm(QStringLiteral("dataform")));
            ASSERT_NE(view, nullptr);
            shown = view->pairRow();
            const QLatin1String close(c.close);
            if (close == QLatin1String("close box")) {
                view->window()->close();
            } else {
                QTest::mouseClick(close == QLatin1String("OK") ? view->OKButton.widget()
                                                               : view->CancelButton.widget(),
                                  Qt::LeftButton);
            }
        });
        if (c.menu) {
            QMenuBar* bar = w.window()->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w.subMenuData.action()).center());
            QMenu* data = w.subMenuData.menu();
            ASSERT_EQ(QApplication::activePopupWidget(), data);
            QTest::mouseClick(data, Qt::LeftButton, {},
                              data->actionGeometry(w.dataPairView.action()).center());
            settle();
        } else {
            Key(g, Qt::Key_F2);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(forms::FindForm(QStringLiteral("dataform")), nullptr);
        EXPECT_EQ(g.Row(), c.rowAfter);
        EXPECT_EQ(g.Col(), 0);
        EXPECT_EQ(g.LeftCol(), 0);
        Key(g, Qt::Key_M);
        for (int pair = 0; pair < 12; ++pair) {
            EXPECT_EQ(r.pairStatus[static_cast<size_t>(pair)], pair == c.marked ? 1 : 3) << pair;
        }
    }
}

TEST_F(PairGridKeys, FindShowsTheFoundPairWholeAndGoesOnBelowIt) {
    found.clear();
    Report& w = Show(NamePairs(2000));
    forms::FlexGrid& g = w.MSHFlexGrid1;
    // "smith100" is the name of pair 100 in both files: grid rows 201 and 202. Find Next three times.
    QTimer::singleShot(0, [] {
        auto& d = forms::forms::get<DlgFind>();
        QTest::keyClicks(d.Text1.widget(), QStringLiteral("smith100"));
        QTest::keyClick(d.Combo1.widget(), Qt::Key_Down);
        QTest::keyClick(d.Combo1.widget(), Qt::Key_Down);
        ASSERT_EQ(d.Combo1.Text(), QStringLiteral("name"));
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(d.OKButton.widget(), Qt::LeftButton);
            settle();
            const forms::FlexGrid& grid = forms::forms::get<Report>().MSHFlexGrid1;
            found.push_back({grid.Row(), grid.TopRow(), LastVisibleRow(grid)});
        }
        QTest::mouseClick(d.CancelButton.widget(), Qt::LeftButton);
    });
    fake.QueueMsgBox(forms::vbOK);
    clickCell(w.MSHFlexGrid2, 0, 0);
    settle();
    ASSERT_EQ(found.size(), 3U);
    // Each find shows both rows of the pair found, its File 1 row at the top.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].row, 201 + static_cast<int>(i));
        EXPECT_EQ(found[i].top, 201);
        EXPECT_GE(found[i].lastVisible, 202);
    }
    EXPECT_EQ(g.TextMatrix(202, 6), QStringLiteral("SMITH100"));
    // The third goes on below the File 2 row: no further match.
    EXPECT_EQ(found[2].row, 202);
    ASSERT_EQ(fake.MessageBoxes().size(), 1U);
    EXPECT_EQ(fake.MessageBoxes()[0].text, QStringLiteral("Cannot find 'smith100'"));
}

// The cell found stands out in the selection colours while the Find dialog, not the grid, has the focus.
// "SMITH1" is only a File 2 value: pair 1's File 1 name is empty.
TEST_F(PairGridKeys, FindShowsTheFoundCellSelectedWhileTheDialogHasTheFocus) {
    Report& w = Show(NamePairs(40));
    const QColor selected = forms::ColorFromLong(forms::vbHighlight);
    // Opened, no cell shows selected.
    EXPECT_EQ(test_support::CellsDrawnIn(w.MSHFlexGrid1, selected), std::vector<std::string>{});
    const WhileFinding seen = FindKeepingTheDialog(w, QStringLiteral("SMITH1"));
    EXPECT_TRUE(fake.MessageBoxes().empty());
    ASSERT_EQ(seen.row, 4);
    ASSERT_EQ(seen.col, 6);
    EXPECT_TRUE(seen.dialogActive);
    EXPECT_FALSE(seen.gridFocus);
    const forms::FlexGrid& g = w.MSHFlexGrid1;
    EXPECT_EQ(g.TextMatrix(4, 6), QStringLiteral("SMITH1"));
    EXPECT_GT(test_support::ShareIn(seen.grid, g.cellRectPixels(4, 6), selected), 0.6);
    // Only the cell found: not its neighbour in the row, nor the cells above and below.
    for (const auto& [row, col] : {std::pair{4, 5}, std::pair{3, 6}, std::pair{5, 6}}) {
        SCOPED_TRACE(::testing::Message() << row << "," << col);
        EXPECT_EQ(test_support::ShareIn(seen.grid, g.cellRectPixels(row, col), selected), 0.0);
    }
}

// A Find that leaves its File 2 line in the second row, the first row at the top, and then a change of the
// lines the grid shows with the top row left where it was: the next Find starts below the top row again,
// so the value the second row shows now is found there.
TEST_F(PairGridKeys, FindAfterTheLinesWereReorderedRefilledOrPagedStartsBelowTheTopRow) {
    forms::forms::get<TestMain>(); // Open View asks through the main window's file dialog
    SetReviewWindowShower([] { forms::forms::get<Report>().Show(); });
    const struct NoShower {
        ~NoShower() { SetReviewWindowShower(nullptr); }
    } noShower;
    // Two pages, the second of 5 pairs.
    Report* w = &Show(NamePairs(30005));
    // Wide enough to show the whole page bar.
    w->Move(0, 0, 20000, 8400);
    settle();
    std::filesystem::create_directories(folder.Path("report"));
    const std::string view = folder.Path("report/first.view");
    ASSERT_TRUE(w->saveView(view).ok); // in linkage-ID order, on the first page
    constexpr int kName = 6;
    const auto sortByName = [&] {
        fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
        clickCell(w->MSHFlexGrid1, 0, kName, Qt::RightButton);
        settle();
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"sorted by name, descending",
         [&] {
             sortByName();
             sortByName();
         }},
        {"uncertain only", [&] { w->subDisplayOnly.action()->trigger(); }},
        {"the pair in the second row marked, uncertain only again",
         [&] {
             clickCell(w->MSHFlexGrid1, 2, 0);
             w->subDisplayOnly.action()->trigger();
         }},
        {"next uncertain page", [&] { clickCell(w->MSHFlexGrid2, 0, 23); }},
        {"Display All", [&] { w->SubDisplayAll.action()->trigger(); }},
        {"next page", [&] { clickCell(w->MSHFlexGrid2, 0, 23); }},
        {"a view opened",
         [&] {
             fake.QueueFileName(QString::fromStdString(view));
             w->subOpenview.action()->trigger();
             settle();
             w = &forms::forms::get<Report>();
             w->Move(0, 0, 20000, 8400);
             Activate(*w);
         }},
    };
    FindName(*w, QStringLiteral("SMITH0"));
    ASSERT_EQ(w->MSHFlexGrid1.Row(), 2);
    ASSERT_EQ(w->MSHFlexGrid1.TopRow(), 1);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        settle();
        forms::FlexGrid& g = w->MSHFlexGrid1;
        ASSERT_EQ(g.TopRow(), 1);
        const QString second = g.TextMatrix(2, kName);
        ASSERT_TRUE(second.startsWith(QStringLiteral("SMITH")));
        const size_t shown = fake.MessageBoxes().size();
        FindName(*w, second);
        EXPECT_EQ(fake.MessageBoxes().size(), shown); // no "Cannot find"
        EXPECT_EQ(g.Row(), 2);
        EXPECT_EQ(g.TopRow(), 1);
        EXPECT_EQ(g.TextMatrix(2, kName), second);
    }
}

TEST_F(PairGridKeys, PageDownAndTheArrowsCarryTheCurrentRowAndTheKeysActOnThePairShown) {
    Report& w = Show(NamePairs(65000));
    forms::FlexGrid& g = w.MSHFlexGrid1;
    const ReviewState& r = TheReview();
    ASSERT_EQ(g.Row(), 1);
    const int visible = LastVisibleRow(g) - g.TopRow() + 1;
    ASSERT_GT(visible, 10);
    // Each Page Down goes on a page: the current row one row above the grid's own page movement, in view.
    for (int press = 1; press <= 5; ++press) {
        SCOPED_TRACE(press);
        const int row = g.Row(), top = g.TopRow();
        Key(g, Qt::Key_PageDown);
        EXPECT_GE(g.Row(), row + visible - 2);
        EXPECT_GT(g.TopRow(), top);
        EXPECT_GE(g.Row(), g.TopRow());
        EXPECT_LE(g.Row(), LastVisibleRow(g));
    }
    // Past the rows drawn at loading: the rows in view are drawn, and M marks the pair the row shows.
    int row = g.Row();
    ASSERT_GT(row, 100);
    int pair = (row - 1) / 2;
    EXPECT_EQ(g.TextMatrix(row, 6),
              QString::fromStdString((row % 2 ? "smith" : "SMITH") + std::to_string(pair)));
    Key(g, Qt::Key_M);
    EXPECT_EQ(r.pairStatus[static_cast<size_t>(pair)], 1);
    EXPECT_EQ(r.numchecked(), 1);

    // Twelve Downs from pair 8's first row, past the last row in view: the grid follows the row.
    g.setTopRow(1);
    settle();
    clickCell(g, 15, 3);
    ASSERT_EQ(g.Row(), 15);
    ASSERT_LT(LastVisibleRow(g), 27);
    for (int i = 0; i < 12; ++i) {
        Key(g, Qt::Key_Down);
    }
    EXPECT_EQ(g.Row(), 27);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_GT(g.TopRow(), 1);
    EXPECT_EQ(LastVisibleRow(g), 27);
    EXPECT_EQ(g.TextMatrix(27, 6), QStringLiteral("smith13"));
    Key(g, Qt::Key_M);
    EXPECT_EQ(r.pairStatus[13], 1);
    EXPECT_EQ(g.Row(), 29);
    EXPECT_EQ(r.numchecked(), 2);
    EXPECT_EQ(PairViewRow(g), 29);
    // Up past the top row scrolls back with it.
    row = g.TopRow();
    while (g.Row() >= row) {
        Key(g, Qt::Key_Up);
    }
    EXPECT_EQ(g.TopRow(), g.Row());
    Key(g, Qt::Key_N);
    pair = r.pairOfRow(row - 1);
    EXPECT_EQ(r.pairStatus[static_cast<size_t>(pair)], 2);
}

TEST_F(PairGridKeys, UncertainOnlyDisplayPagesEveryUncertainPair) {
    Report& w = Show(NamePairs(65000));
    // Wide enough to show the whole page bar.
    w.Move(0, 0, 20000, 8400);
    settle();
    forms::FlexGrid& g = w.MSHFlexGrid1;
    forms::FlexGrid& bar = w.MSHFlexGrid2;
    // Pair 2 is a true match; 64,999 stay uncertain.
    clickCell(g, 4, 0);
    ASSERT_EQ(TheReview().pairStatus[1], 1);
    w.subDisplayOnly.action()->trigger();
    settle();
    EXPECT_EQ(TheReview().numDisplayed, 64999);
    EXPECT_EQ(g.Rows(), 60001);
    EXPECT_EQ(bar.TextMatrix(0, 26), QStringLiteral("1"));
    EXPECT_EQ(g.TextMatrix(4, 3), QStringLiteral("3"));

    struct Step {
        int col;
        const char* page;
        int rows;
    };
    const Step steps[] = {
        {23, "2", 60001}, {24, "3", 9999}, {23, "3", 9999}, {22, "2", 60001}, {21, "1", 60001}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.col);
        clickCell(bar, 0, s.col);
        settle();
        EXPECT_EQ(bar.TextMatrix(0, 26), QString::fromLatin1(s.page));
        EXPECT_EQ(g.Rows(), s.rows);
    }
    // The last uncertain pair, on the last page, is shown and marked there.
    clickCell(bar, 0, 24);
    settle();
    g.setTopRow(9990);
    settle();
    EXPECT_EQ(g.TextMatrix(9998, 3), QStringLiteral("65000"));
    clickCell(g, 9998, 0);
    EXPECT_EQ(TheReview().pairStatus[64998], 1);
    EXPECT_EQ(TheReview().pairLines[2 * 64998].substr(0, 10), "     65000");

    // All pairs again: the page they were shown on, and its number.
    w.SubDisplayAll.action()->trigger();
    settle();
    EXPECT_EQ(bar.TextMatrix(0, 26), QStringLiteral("1"));
    EXPECT_EQ(g.Rows(), 60001);
    EXPECT_EQ(TheReview().numchecked(), 2);
}

// Pictures for looking at (ctest -L screens), drawn with the real font metrics: the window an opening left
// empty, and the uncertain-only display on its second page after a Page Down and a mark.
class ScreensPairGrid : public PairGridKeys {
protected:
    void SetUp() override {
        PairGridKeys::SetUp();
        Report::SetTextMeasure({});
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR)));
    }
    static void Save(forms::Form& f, const char* name) {
        EXPECT_TRUE(forms::SaveScreenshot(f, QStringLiteral(VELTRO_SCREENS_DIR "/") + QLatin1String(name)));
    }
};

// A File 2 value found, the Find dialog still open over the review.
TEST_F(ScreensPairGrid, FoundCellWhileFindIsOpen) {
    Report& w = Show(NamePairs(40));
    w.Move(0, 0, 15000, 7000);
    settle();
    const WhileFinding seen = FindKeepingTheDialog(w, QStringLiteral("SMITH1"));
    ASSERT_TRUE(seen.dialogActive);
    EXPECT_TRUE(seen.screen.save(QStringLiteral(VELTRO_SCREENS_DIR "/review_find_found.png")));
}

TEST_F(ScreensPairGrid, EmptyWindowAndUncertainPages) {
    fake.QueueMsgBox(forms::vbOK);
    gReviewFile = folder.Write("bad.txt", ReportText("run.CFG", {"name"}, NumberedPairs(3)));
    gReviewOpenMode = 0;
    Report& empty = forms::forms::get<Report>();
    empty.Show();
    settle();
    EXPECT_EQ(empty.Caption(), QStringLiteral("Manual Review"));
    Save(empty, "review_Report_empty.png");
    ASSERT_TRUE(empty.Unload());
    settle();

    Report& w = Show(NamePairs(65000));
    w.Move(0, 0, 20000, 8400);
    settle();
    forms::FlexGrid& g = w.MSHFlexGrid1;
    w.subDisplayOnly.action()->trigger();
    clickCell(w.MSHFlexGrid2, 0, 23);
    settle();
    ASSERT_EQ(w.MSHFlexGrid2.TextMatrix(0, 26), QStringLiteral("2"));
    clickCell(g, 1, 3);
    Key(g, Qt::Key_PageDown);
    Key(g, Qt::Key_M);
    Save(w, "review_Report_uncertain_page2.png");
}

} // namespace
} // namespace veltro
