// The review window on reports of a database linkage: drawing, legend and pages, marking, the pop-up
// menu, sorting, the display switch and closing.
#include "frontend/review/dlg_range.h"
#include "tests/frontend/review/review_window_fixture.h"

#include <QTimer>

#include <filesystem>

namespace veltro {
namespace {

using namespace review_test;
namespace pics = review_pictures;
using forms::vbOK;

class ReportWindow : public ReviewWindowTest {
protected:
    TempProgramFolder folder;
};

TEST_F(ReportWindow, LoadDrawsTheFirstHundredRowsWithColoursPicturesAndFittedWidths) {
    Report& w = OpenDatabaseReport(folder, NamePairs(60));
    ASSERT_TRUE(w.IsLoaded());
    const ReviewState& r = TheReview();
    forms::FlexGrid& g = w.MSHFlexGrid1;
    EXPECT_EQ(w.Caption(), QStringLiteral("Linkage Report=") + QString::fromStdString(gReviewFile));
    EXPECT_EQ(g.Rows(), 121);
    EXPECT_EQ(g.Cols(), r.numCols + 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 0);
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("Score"));
    EXPECT_EQ(g.TextMatrix(0, 4), QStringLiteral("Set ID"));
    EXPECT_EQ(Picture(g, 0, 1), Named(pics::kSortAsc));
    EXPECT_EQ(r.colSort[1], 0);
    // Rows 1..100 carry texts; the File 1 row's score is empty; row 101 waits for a scroll.
    EXPECT_EQ(g.TextMatrix(1, 6), QStringLiteral("smith0"));
    EXPECT_EQ(g.TextMatrix(2, 6), QStringLiteral("SMITH0"));
    EXPECT_EQ(g.TextMatrix(1, 1), QString());
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("20.0"));
    EXPECT_EQ(g.TextMatrix(100, 6), QStringLiteral("SMITH49"));
    EXPECT_EQ(g.TextMatrix(101, 6), QString());
    for (int row : {1, 2, 3, 4, 5}) {
        EXPECT_EQ(Colour(g, row, 3), (row % 4 == 1 || row % 4 == 2) ? 0xE0FFE0 : 0xFFE0E0) << row;
    }
    EXPECT_EQ(Colour(g, 101, 3), Colour(g, 0, 3) == 0 ? 0 : Colour(g, 101, 3));
    EXPECT_EQ(Picture(g, 2, 0), Named(pics::kUncertain));
    EXPECT_TRUE(Picture(g, 1, 0).isNull());
    // The matching field "name": pair 1 misses its File 1 value, the others differ only in case.
    EXPECT_EQ(Colour(g, 3, 6), 0xC0FFFF);
    EXPECT_EQ(Colour(g, 4, 6), 0xC0FFFF);
    EXPECT_EQ(Colour(g, 1, 6), 0xE0FFE0);
    // Widths: columns 0 and 1 as set, the others the widest text plus 250 twips, a header's text with room
    // for the sort picture (20 pixels) beside it.
    EXPECT_EQ(g.ColWidth(0), 300);
    EXPECT_EQ(g.ColWidth(6), 100 * 7 + 250);
    EXPECT_EQ(g.ColWidth(3), 100 * QStringLiteral("Linkage ID").size() + 20 * 15 + 250);
    // The legend: pictures, texts and colours; no page bar for one page.
    forms::FlexGrid& bar = w.MSHFlexGrid2;
    EXPECT_EQ(bar.Cols(), 28);
    EXPECT_EQ(Picture(bar, 0, 11), Named(pics::kTrue));
    EXPECT_EQ(Picture(bar, 0, 13), Named(pics::kFalse));
    EXPECT_EQ(Picture(bar, 0, 15), Named(pics::kUncertain));
    EXPECT_EQ(bar.TextMatrix(0, 16), QStringLiteral("= uncertain matches"));
    EXPECT_EQ(Colour(bar, 0, 17), 0xC0C0FF);
    EXPECT_EQ(Colour(bar, 0, 19), 0xC0FFFF);
    EXPECT_EQ(bar.TextMatrix(0, 25), QString());
    EXPECT_TRUE(Picture(bar, 0, 23).isNull());
    EXPECT_EQ(bar.ColWidth(9), 0);
    // Each meaning's column: its text and a margin.
    EXPECT_EQ(bar.ColWidth(16), 100 * QStringLiteral("= uncertain matches").size() + 150);
}

TEST_F(ReportWindow, ScrollDrawsTheRowsComingIntoViewAndAStatusZeroPairClearsItsPicture) {
    Report& w = OpenDatabaseReport(folder, NamePairs(200));
    forms::FlexGrid& g = w.MSHFlexGrid1;
    w.Show();
    settle();
    g.setTopRow(150);
    settle();
    EXPECT_EQ(g.TextMatrix(150, 6), QStringLiteral("SMITH74"));
    EXPECT_EQ(g.Row(), g.TopRow());
    // A status-0 pair (from a view) is drawn whole, without the picture another pair left there.
    TheReview().pairStatus[0] = 0;
    w.updateGrid(0, 100, TheReview().numCols, TheReview().numPairs);
    EXPECT_EQ(g.TextMatrix(2, 6), QStringLiteral("SMITH0"));
    EXPECT_TRUE(Picture(g, 2, 0).isNull());
    EXPECT_EQ(Colour(g, 2, 3), 0xE0FFE0);
    // A double review writes each pair's label on its File 1 row.
    gDoubleReview = 1;
    TheReview().pairStatus2[1] = "T | F";
    w.updateGrid(0, 100, TheReview().numCols, TheReview().numPairs);
    EXPECT_EQ(g.TextMatrix(3, 0), QStringLiteral("T | F"));
    EXPECT_EQ(g.TextMatrix(4, 0), QString());
    gDoubleReview = 0;
}

TEST_F(ReportWindow, PageBarShowsOnlyAboveOnePage) {
    std::filesystem::create_directories(folder.Path("report"));
    handlers[QStringLiteral("DlgRange")] = [](forms::Form& f) {
        auto& d = static_cast<DlgRange&>(f);
        d.Text2.setText(QStringLiteral("30001"));
        d.OKButton.click();
    };
    for (const int pairs : {30000, 30001}) {
        Report& w = OpenDatabaseReport(folder, NumberedPairs(pairs));
        ASSERT_TRUE(w.IsLoaded());
        EXPECT_EQ(TheReview().lastPage, pairs > 30000 ? 1 : 0);
        EXPECT_EQ(w.MSHFlexGrid2.TextMatrix(0, 26), pairs > 30000 ? QStringLiteral("1") : QString());
        EXPECT_EQ(w.MSHFlexGrid2.TextMatrix(0, 25), pairs > 30000 ? QStringLiteral("Page") : QString());
        ASSERT_TRUE(w.Unload());
        settle();
    }
}

TEST_F(ReportWindow, PagesTurnFromThePageBar) {
    handlers[QStringLiteral("DlgRange")] = [](forms::Form& f) {
        auto& d = static_cast<DlgRange&>(f);
        d.Text2.setText(QStringLiteral("65000"));
        d.OKButton.click();
    };
    Report& w = OpenDatabaseReport(folder, NumberedPairs(65000));
    ASSERT_TRUE(w.IsLoaded());
    forms::FlexGrid& bar = w.MSHFlexGrid2;
    EXPECT_EQ(TheReview().lastPage, 2);
    EXPECT_EQ(bar.TextMatrix(0, 26), QStringLiteral("1"));
    EXPECT_EQ(Picture(bar, 0, 23), Named(pics::kNext));
    struct Step {
        int col;
        const char* page;
        int rows;
    };
    const Step steps[] = {{23, "2", 60001}, {24, "3", 10001}, {23, "3", 10001},
                          {22, "2", 60001}, {21, "1", 60001}, {22, "1", 60001}};
    for (const Step& s : steps) {
        bar.setCol(s.col);
        w.MSHFlexGrid2_Click();
        EXPECT_EQ(bar.TextMatrix(0, 26), QString::fromLatin1(s.page)) << s.col;
        EXPECT_EQ(w.MSHFlexGrid1.Rows(), s.rows) << s.col;
    }
    bar.setCol(24);
    w.MSHFlexGrid2_Click();
    EXPECT_EQ(w.MSHFlexGrid1.TextMatrix(2, 3), QStringLiteral("60001"));
}

TEST_F(ReportWindow, PressesAndKeysMarkThePairOfTheRow) {
    Report& w = OpenDatabaseReport(folder, NamePairs(10));
    forms::FlexGrid& g = w.MSHFlexGrid1;
    w.Show();
    settle();
    const ReviewState& r = TheReview();
    const QString expected[] = {pics::kTrue, pics::kFalse, pics::kUncertain};
    for (const QString& picture : expected) {
        clickCell(g, 2, 0);
        EXPECT_EQ(Picture(g, 2, 0), Named(picture));
    }
    EXPECT_EQ(r.pairStatus[0], 3);
    // No change from the File 1 row, a data cell or a right press (which opens the menu).
    clickCell(g, 1, 0);
    clickCell(g, 2, 3);
    clickCell(g, 2, 0, Qt::RightButton);
    EXPECT_EQ(r.pairStatus[0], 3);

    struct Key {
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int pair;
        std::int16_t status;
        int rowAfter;
    };
    const Key keys[] = {{1, Qt::Key_M, {}, 0, 1, 3},
                        {4, Qt::Key_N, Qt::ShiftModifier, 1, 2, 5},
                        {5, Qt::Key_B, Qt::ControlModifier, 2, 3, 7},
                        {7, Qt::Key_M, Qt::ControlModifier, 3, 1, 9}};
    for (const Key& k : keys) {
        g.setRow(k.row);
        g.setCol(3);
        QTest::keyClick(g.widget(), k.key, k.mods);
        EXPECT_EQ(r.pairStatus[static_cast<size_t>(k.pair)], k.status) << k.row;
        EXPECT_EQ(g.Row(), k.rowAfter) << k.row;
        EXPECT_EQ(Picture(g, 2 * k.pair + 2, 0), Named(k.status == 1   ? pics::kTrue
                                                       : k.status == 2 ? pics::kFalse
                                                                       : pics::kUncertain));
    }
    EXPECT_EQ(r.numchecked(), 2);
    // Ctrl+C copies the selection; Ctrl+Shift+C does not.
    g.setRow(2);
    g.setCol(6);
    QTest::keyClick(g.widget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fake.GetText(), QString());
    QTest::keyClick(g.widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(fake.GetText(), QStringLiteral("SMITH0"));
    // F2 shows the pair view, and the legend's first cell the find dialog, each modally.
    for (const char* name : {"dataform", "DlgFind"}) {
        QStringList shown;
        QTimer::singleShot(0, [&shown, name] {
            if (forms::Form* dialog = forms::FindForm(QString::fromLatin1(name))) {
                shown << dialog->Name();
                dialog->Unload();
            }
        });
        if (QLatin1String(name) == QLatin1String("dataform")) {
            QTest::keyClick(g.widget(), Qt::Key_F2);
        } else {
            clickCell(w.MSHFlexGrid2, 0, 0);
        }
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(name)});
    }
}

TEST_F(ReportWindow, PopupMenuFormatsHidesAndSortsTheColumnUnderThePointer) {
    Report& w = OpenDatabaseReport(folder, NamePairs(12));
    forms::FlexGrid& g = w.MSHFlexGrid1;
    w.Show();
    settle();
    // On the status column only Pair View and Sort are offered.
    clickCell(g, 3, 0, Qt::RightButton);
    EXPECT_FALSE(w.popmenuFormat.Enabled());
    EXPECT_FALSE(w.popmenuCopy.Enabled());
    EXPECT_TRUE(w.popPairview.Enabled());
    EXPECT_TRUE(w.popmenuSort.Enabled());

    fake.QueuePopupChoice(QStringLiteral("popmenuPhone"));
    clickCell(g, 3, 6, Qt::RightButton);
    EXPECT_TRUE(w.popmenuFormat.Enabled());
    EXPECT_EQ(g.TextMatrix(2, 6), QStringLiteral("(SMI)TH0-"));
    fake.QueuePopupChoice(QStringLiteral("popmenuRestore"));
    clickCell(g, 3, 6, Qt::RightButton);
    EXPECT_EQ(g.TextMatrix(2, 6), QStringLiteral("SMITH0"));

    // Sort by the data column twice: ascending as text, then descending, the picture following.
    fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
    clickCell(g, 3, 6, Qt::RightButton);
    EXPECT_EQ(TheReview().sortedCol, 6);
    EXPECT_EQ(g.TextMatrix(2, 6), QStringLiteral("SMITH0"));
    EXPECT_EQ(g.TextMatrix(4, 6), QStringLiteral("SMITH1"));
    EXPECT_EQ(g.TextMatrix(6, 6), QStringLiteral("SMITH10"));
    // A data column shows its ascending state with the upward triangle, as the sort table has it.
    EXPECT_EQ(Picture(g, 0, 6), Named(pics::kSortDes));
    EXPECT_TRUE(Picture(g, 0, 1).isNull());
    fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
    clickCell(g, 3, 6, Qt::RightButton);
    EXPECT_EQ(g.TextMatrix(2, 6), QStringLiteral("SMITH9"));
    EXPECT_EQ(Picture(g, 0, 6), Named(pics::kSortAsc));

    fake.QueuePopupChoice(QStringLiteral("popmenuhideCol"));
    clickCell(g, 3, 5, Qt::RightButton);
    EXPECT_EQ(g.ColWidth(5), 0);
    EXPECT_TRUE(TheReview().colHide[4]);
}

TEST_F(ReportWindow, UncertainOnlyDisplayAndBack) {
    Report& w = OpenDatabaseReport(folder, NamePairs(10));
    forms::FlexGrid& g = w.MSHFlexGrid1;
    for (int row : {2, 6, 8}) {
        TheReview().markRow(row, 1);
    }
    w.displayPMatch();
    EXPECT_EQ(g.Rows(), 2 * 7 + 1);
    EXPECT_EQ(g.TextMatrix(2, 6), QStringLiteral("SMITH1"));
    EXPECT_TRUE(Picture(g, 0, 1).isNull());
    for (int row = 1; row <= 14; ++row) {
        TheReview().markRow(row, 1);
    }
    w.displayPMatch();
    EXPECT_EQ(g.Rows(), 1);
    w.displayAll();
    EXPECT_EQ(g.Rows(), 21);
    EXPECT_EQ(g.TextMatrix(2, 6), QStringLiteral("SMITH0"));
    EXPECT_EQ(Picture(g, 0, 1), Named(pics::kSortAsc));
    EXPECT_EQ(TheReview().colSort[1], 1);
}

TEST_F(ReportWindow, ClosingWritesTheWorkingViewOnlyOfALoadedReview) {
    std::filesystem::create_directories(folder.Path("report"));
    const std::string working = folder.Path("report/workingview.default");
    Report& w = OpenDatabaseReport(folder, NamePairs(4));
    ASSERT_TRUE(w.Unload());
    const std::string saved = folder.Read("report/workingview.default");
    EXPECT_FALSE(saved.empty());

    // A load that stops (no configuration) leaves the last good working view alone.
    gReviewFile = folder.Write("bad.txt", ReportText("run.CFG", {"name"}, NumberedPairs(2)));
    fake.QueueMsgBox(vbOK);
    Report& empty = forms::forms::get<Report>();
    EXPECT_EQ(messages().back(), QStringLiteral("configuration file not found!"));
    ASSERT_TRUE(empty.Unload());
    EXPECT_EQ(folder.Read("report/workingview.default"), saved);

    // A working view that cannot be written: the question; No keeps the review open.
    std::filesystem::remove_all(folder.Path("report"));
    folder.Write("report", "a file where the folder should be");
    Report& again = OpenDatabaseReport(folder, NamePairs(4));
    fake.QueueMsgBox(vbOK);
    fake.QueueMsgBox(forms::vbNo);
    EXPECT_FALSE(again.Unload());
    EXPECT_TRUE(again.IsLoaded());
    EXPECT_EQ(fake.MessageBoxes().back().buttons, forms::vbYesNo);
    fake.QueueMsgBox(vbOK);
    fake.QueueMsgBox(forms::vbYes);
    EXPECT_TRUE(again.Unload());
}

} // namespace
} // namespace veltro
