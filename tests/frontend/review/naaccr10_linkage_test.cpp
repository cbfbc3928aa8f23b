// A linkage whose File 1 is a NAACCR 10 file: the additional-fields dialog offers the items of the NAACCR 10
// item list in its pairing grid, and the review shows a paired item with its values.
#include "frontend/core/config_file.h"
#include "frontend/core/match_setting.h"
#include "frontend/review/dlg_import.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/review/review_window_fixture.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>

#include <filesystem>

namespace veltro {
namespace {

using namespace review_test;

// A small item list in the format of the NAACCR 10 item list: item number, name, start, length.
constexpr const char* kItemList = "10,Record Type,1,1\r\n"
                                  "20,Patient ID Number,2,8\r\n"
                                  "2230,Name--Last,10,10\r\n"
                                  "2240,Name--First,20,8\r\n";

class Naaccr10Linkage : public ReviewWindowTest {
protected:
    void SetUp() override {
        ReviewWindowTest::SetUp();
        std::filesystem::create_directories(folder.Path("report"));
        folder.Write("naaccr10_1.txt", kItemList);
        MatchSetting s;
        s.datatype(1);
        s.DataSource(folder.Write("naaccr.txt", "A00000001SMITH     JOHN    \n"
                                                "A00000002GARCIA    MARIA   \n"));
        s.IDDataItems("Patient ID Number");
        s.MatchDataItems("Name--Last");
        s.dataType0(3);
        s.DataSource0(folder.Write("file2.csv", "7,GARCIA,MARIA\n8,SMITH,JON\n"));
        s.Delimiter0(44);
        s.startrow0(1);
        s.dataItems0("id,last,first");
        s.fldSeqNums0("1,2,3");
        s.IDDataItems0("id");
        s.MatchDataItems0("last");
        const std::string cfg = folder.Path("run.cfg");
        ASSERT_TRUE(WriteConfigFile(cfg, s));
        std::vector<ReportPair> pairs = NumberedPairs(2);
        pairs[0] = {1, 2, {"00000001", "SMITH"}, {"8", "SMITH"}, 5, 12.0, 0, 0};
        pairs[1] = {2, 1, {"00000002", "GARCIA"}, {"7", "GARCIA"}, 5, 11.0, 0, 0};
        gReviewFile = folder.Write("report.txt", ReportText(cfg, {"ID", "Name--Last"}, pairs));
        gReviewOpenMode = 0;
    }
    // Chooses `text` in a pick list's drop-down with the mouse.
    static void choose(forms::ComboBox& list, const QString& text) {
        auto* combo = qobject_cast<QComboBox*>(list.widget());
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->showPopup();
        settle();
        QAbstractItemView* view = combo->view();
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        settle();
    }

    TempProgramFolder folder;
};

TEST_F(Naaccr10Linkage, PairingGridOffersTheItemsAndTheReviewShowsAPairedItemsValues) {
    handlers[QStringLiteral("DlgImport")] = [](forms::Form& f) {
        auto& d = static_cast<DlgImport&>(f);
        d.Show();
        settle();
        forms::FlexGrid& g = d.MSFlexGrid1;
        // One row an item, then the empty row for the next pair.
        ASSERT_EQ(g.Rows(), 6);
        EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("Data Item"));
        EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("Data Item Name"));
        EXPECT_EQ(g.TextMatrix(0, 5), QStringLiteral("Field Name (File 2)"));
        const QString row3[] = {QStringLiteral("2230"), QString(), QStringLiteral("Name--Last"),
                                QStringLiteral("10"), QStringLiteral("10")};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(g.TextMatrix(3, c), row3[c]) << c;
        }
        EXPECT_EQ(g.TextMatrix(5, 2), QString());
        // The last item paired with a File 2 field and added to the review list.
        clickCell(g, 4, 5);
        ASSERT_TRUE(d.cmbfldlist0.Visible());
        choose(d.cmbfldlist0, QStringLiteral("first"));
        EXPECT_EQ(g.TextMatrix(4, 5), QStringLiteral("first"));
        QTest::mouseClick(d.cmdtolist.widget(), Qt::LeftButton);
        ASSERT_EQ(d.List1.ListCount(), 1);
        EXPECT_EQ(d.List1.List(0), QStringLiteral("Name--First;first"));
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    };
    Report& w = forms::forms::get<Report>();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_TRUE(messages().isEmpty());
    forms::FlexGrid& g = w.MSHFlexGrid1;
    const int col = TheReview().locateCol("Name--First;first") + 1;
    ASSERT_GT(col, 0);
    EXPECT_EQ(g.TextMatrix(0, col), QStringLiteral("Name--First;first"));
    // Pair 1: File 1 record 1 (its item cut from columns 20 to 27) and File 2 record 2.
    EXPECT_EQ(g.TextMatrix(1, col).trimmed(), QStringLiteral("JOHN"));
    EXPECT_EQ(g.TextMatrix(2, col), QStringLiteral("JON"));
    EXPECT_EQ(g.TextMatrix(3, col).trimmed(), QStringLiteral("MARIA"));
    EXPECT_EQ(g.TextMatrix(4, col), QStringLiteral("MARIA"));
}

// The dialog as it opens on a NAACCR 10 File 1, one item paired, for looking at (ctest -L screens).
class ScreensNaaccr10Linkage : public Naaccr10Linkage {};

TEST_F(ScreensNaaccr10Linkage, PairingGridOfTheItems) {
    Report::SetTextMeasure({});
    handlers[QStringLiteral("DlgImport")] = [](forms::Form& f) {
        auto& d = static_cast<DlgImport&>(f);
        d.Show();
        settle();
        clickCell(d.MSFlexGrid1, 3, 5);
        choose(d.cmbfldlist0, QStringLiteral("first"));
        d.cmbfldlist0.setVisible(false);
        settle();
        test_support::ExpectPicturesFitTheirButtons(d);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR)));
        EXPECT_TRUE(
            forms::SaveScreenshot(d, QStringLiteral(VELTRO_SCREENS_DIR "/review_DlgImport_naaccr10.png")));
        d.cmdcancel.click();
    };
    forms::forms::get<Report>();
}

} // namespace
} // namespace veltro
