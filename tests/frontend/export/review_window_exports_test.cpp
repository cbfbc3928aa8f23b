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
    w.Show();
    settle();
    forms::FlexGrid& g = w.MSHFlexGrid1;
    ASSERT_EQ(Picture(g, 0, 1), Named(pics::kSortAsc));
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
    EXPECT_EQ(Picture(g, 0, 0), Named(pics::kSortAsc));
    for (int c = 1; c < g.Cols(); ++c) {
        EXPECT_TRUE(Picture(g, 0, c).isNull()) << c;
    }
    EXPECT_EQ(TheReview().colSort[0], 1);
    EXPECT_EQ(TheReview().colSort[1], -1);
}

} // namespace
} // namespace veltro
