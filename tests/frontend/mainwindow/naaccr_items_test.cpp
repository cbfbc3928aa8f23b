#include "frontend/mainwindow/dlg_naaccr.h"
#include "platform/text/program_paths.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QTest>

namespace veltro::forms {
namespace {

// Three items: a whole line, one with only two fields and one with more than five.
constexpr const char* kItems = "390,Date of Diagnosis,0390,D\r\n"
                               "10,Record Type\r\n"
                               "70,Addr at DX--City,0070,G,spare,extra\r\n";

class NaaccrItems : public testing::FormsTest {
protected:
    // Clicks the centre of a cell as the user would.
    static void clickCell(FlexGrid& g, int row, int col) {
        const QPoint centre = g.cellRectPixels(row, col).center();
        QWidget* target = g.widget()->childAt(centre);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(g.widget(), centre));
    }
    static QStringList Column(const FlexGrid& g, int col) {
        QStringList out;
        for (int r = 1; r < g.Rows(); ++r)
            out << g.TextMatrix(r, col);
        return out;
    }
    // Whether each row's picture is the ticked one, and whether the dialog counts the row ticked.
    static std::vector<std::pair<bool, bool>> Ticks(DlgNAACCR& d) {
        std::vector<std::pair<bool, bool>> out;
        FlexGrid& g = d.MSFlexGrid1;
        for (int r = 1; r < g.Rows(); ++r) {
            g.setRow(r);
            g.setCol(0);
            out.emplace_back(g.CellPicture().cacheKey() == d.Image1.Picture().cacheKey(), d.Selected(r));
        }
        return out;
    }
    test_support::TempProgramFolder folder;
};

TEST_F(NaaccrItems, EveryLineBecomesATickedRow) {
    folder.Write("Naaccr10_1.TXT", kItems); // the name matches without regard to case
    auto& d = forms::get<DlgNAACCR>();
    EXPECT_EQ(d.Caption(), QStringLiteral("NAACCR Data Items"));
    FlexGrid& g = d.MSFlexGrid1;
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.Cols(), 5);
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("Item #"));
    EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("Data Item Name"));
    EXPECT_EQ(Column(g, 1), (QStringList{"390", "10", "70"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"Date of Diagnosis", "Record Type", "Addr at DX--City"}));
    EXPECT_EQ(Column(g, 3), (QStringList{"0390", "", "0070"}));
    EXPECT_EQ(Column(g, 4), (QStringList{"D", "", "G"}));
    // 220, 600, 2700 and two hidden, read back as set.
    const double widths[] = {220, 600, 2700, 0, 0};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g.ColWidth(c), widths[c]) << c;
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(g.RowHeight(r), 285) << r; // 280 twips, to the pixel at 15 twips a pixel
    EXPECT_EQ(Ticks(d), (std::vector<std::pair<bool, bool>>(3, {true, true})));
}

TEST_F(NaaccrItems, AHeadingSortsAndARowClickTogglesItsTick) {
    folder.Write("naaccr10_1.txt", kItems);
    auto& d = forms::get<DlgNAACCR>();
    d.Show();
    settle();
    FlexGrid& g = d.MSFlexGrid1;
    clickCell(g, 0, 1);
    EXPECT_EQ(Column(g, 1), (QStringList{"10", "70", "390"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"Record Type", "Addr at DX--City", "Date of Diagnosis"}));

    clickCell(g, 2, 2);
    EXPECT_EQ(Ticks(d), (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}, {true, true}}));
    clickCell(g, 2, 0); // the tick itself
    EXPECT_EQ(Ticks(d), (std::vector<std::pair<bool, bool>>(3, {true, true})));

    // An unticked item stays unticked wherever a sort takes it.
    clickCell(g, 1, 1);
    clickCell(g, 0, 2);
    EXPECT_EQ(Column(g, 1), (QStringList{"70", "390", "10"}));
    EXPECT_EQ(Ticks(d), (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}, {false, false}}));
    clickCell(g, 3, 1);
    EXPECT_EQ(Ticks(d), (std::vector<std::pair<bool, bool>>(3, {true, true})));
}

TEST_F(NaaccrItems, AMissingListSaysWhereItBelongs) {
    fake.QueueMsgBox(vbOK);
    auto& d = forms::get<DlgNAACCR>();
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_EQ(fake.MessageBoxes()[0].text,
              QStringLiteral("naaccr10_1.txt is not in ") + QString::fromStdString(text::ProgramFolder()) +
                  QStringLiteral(". It comes from the NAACCR data standard; a registry puts it there."));
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 1);
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 2), QStringLiteral("Data Item Name"));
}

} // namespace
} // namespace veltro::forms
