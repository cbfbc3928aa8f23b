// Exports run over the real review window: what its pair grid shows afterwards.
#include "frontend/export/export_dialogs.h"
#include "tests/frontend/review/review_window_fixture.h"

#include <filesystem>

namespace veltro {
namespace {

using namespace review_test;
namespace pics = review_pictures;

class ExportsOverTheReview : public ReviewWindowTest {
protected:
    void SetUp() override {
        ReviewWindowTest::SetUp();
        std::filesystem::create_directories(folder.Path("report")); // for the working view at closing
        gOptions.tMatch(1);
        gOptions.fmatch(1);
        gOptions.umatch(1);
    }
    TempProgramFolder folder;
};

TEST_F(ExportsOverTheReview, TabardExportLeavesTheStatusColumnSortedAscendingAndNoOtherArrow) {
    Report& w = OpenDatabaseReport(folder, NamePairs(6));
    // The sort pictures: the triangle points up over a column whose values go up down the grid.
    const QImage up = Named(pics::kSortDes), down = Named(pics::kSortAsc);
    w.Show();
    settle();
    forms::FlexGrid& g = w.MSHFlexGrid1;
    // The report's order: scores descending.
    ASSERT_EQ(Picture(g, 0, 1), down);
    // Pair 3 a true match, pair 5 a false one: presses on the status cell of their File 2 rows.
    clickCell(g, 6, 0);
    clickCell(g, 10, 0);
    clickCell(g, 10, 0);
    ASSERT_EQ(TheReview().pairStatus[2], 1);
    ASSERT_EQ(TheReview().pairStatus[4], 2);

    auto& d = forms::forms::get<exports::Tabardexportdlg>();
    d.Show();
    settle();
    QTest::keyClicks(d.Tabardreport.widget(), QString::fromStdString(folder.Path("results.txt")));
    QTest::mouseClick(d.OKButton.widget(), Qt::LeftButton);
    EXPECT_EQ(forms::FindForm(QStringLiteral("Tabardexportdlg")), nullptr);
    settle();

    // The pairs in status order, the status column's picture the only arrow of the header.
    EXPECT_EQ(g.TextMatrix(2, 3).trimmed(), QStringLiteral("3"));
    EXPECT_EQ(g.TextMatrix(4, 3).trimmed(), QStringLiteral("5"));
    EXPECT_EQ(Picture(g, 2, 0), Named(pics::kTrue));
    EXPECT_EQ(Picture(g, 0, 0), up);
    for (int c = 1; c < g.Cols(); ++c) {
        EXPECT_TRUE(Picture(g, 0, c).isNull()) << c;
    }
    EXPECT_EQ(TheReview().colSort[0], 1);
    EXPECT_EQ(TheReview().colSort[1], -1);

    // Sorts from the grid's pop-up menu: the name column ascending, then the score column, twice. Each
    // time the sorted column's picture shows the order of its values in the grid, and no other has one.
    struct Sort {
        int col;
        const char* firstValue; // of the first pair's File 2 row
        const char* thirdValue; // of the third pair's
        bool ascending;
    };
    for (const Sort& s :
         {Sort{6, "SMITH0", "SMITH2", true}, Sort{1, "20.0", "18.0", false}, Sort{1, "15.0", "17.0", true}}) {
        SCOPED_TRACE(s.col);
        fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
        clickCell(g, 3, s.col, Qt::RightButton);
        settle();
        EXPECT_EQ(g.TextMatrix(2, s.col).trimmed(), QLatin1String(s.firstValue));
        EXPECT_EQ(g.TextMatrix(6, s.col).trimmed(), QLatin1String(s.thirdValue));
        EXPECT_EQ(Picture(g, 0, s.col), s.ascending ? up : down);
        for (int c = 0; c < g.Cols(); ++c) {
            if (c != s.col) {
                EXPECT_TRUE(Picture(g, 0, c).isNull()) << c;
            }
        }
    }
}

} // namespace
} // namespace veltro
