// The fixed-width export dialog over two record-layout files.
#include "dialogs_fixture.h"
#include "frontend/export/fixexportdlg.h"
#include "frontend/mainwindow/frm_option.h"
#include "tests/platform/forms/support/user_input.h"

#include <QTimer>

namespace veltro::export_test {
namespace {

using exports::fixexportdlg;

class FixedWidthExport : public ExportDialogs {
protected:
    void SetUp() override {
        ExportDialogs::SetUp();
        FillCase("fw_replace_in_file1");
        const std::string file1 = folder_.Write("file1.txt", FixtureText("fw_replace_in_file1", "file1.txt"));
        const std::string file2 = folder_.Write("file2.txt", FixtureText("fw_replace_in_file1", "file2.txt"));
        const std::string lay1 =
            folder_.Write("file1.lay", "ID,1,3\r\nFIRST,4,5\r\nCITY,9,5\r\nZIP,14,5\r\n");
        const std::string lay2 = folder_.Write("file2.lay", "ID,1,3\r\nFIRST,4,3\r\nCITY,7,7\r\n");
        gMatchSetting->datatype(2);
        gMatchSetting->dataType0(2);
        gMatchSetting->DataSource(file1);
        gMatchSetting->DataSource0(file2);
        gMatchSetting->recLayout(lay1);
        gMatchSetting->RecLayout0(lay2);
    }
    // The dialog shown, as the review shows it.
    fixexportdlg& Shown() {
        auto& d = forms::forms::get<fixexportdlg>();
        d.Show();
        settle();
        return d;
    }
    // Clicks cell (row, col) and entry `item` of the pick list laid over it.
    static void Choose(fixexportdlg& d, int row, int col, int item) {
        forms::testing::ClickCell(d.MSHFlexGrid1, row, col);
        settle();
        forms::ComboBox& list = col == 2 ? d.cmbfldlist : d.cmbfldlist0;
        forms::testing::Pick(list, list.List(item));
        settle();
    }
    static QStringList Names(const fixexportdlg& d, int col) {
        QStringList names;
        for (int r = 0; r < d.MSHFlexGrid1.Rows(); ++r) {
            names << d.MSHFlexGrid1.TextMatrix(r, col);
        }
        return names;
    }
};

// Options shows the options dialog modally, on its Export tab without the delimiter frame (the review is
// open).
TEST_F(FixedWidthExport, OptionsShowsTheOptionsDialogOnItsExportTab) {
    forms::forms::get<TestReport>();
    auto& d = forms::forms::get<fixexportdlg>();
    int tab = -1;
    bool delimiterShown = true;
    QTimer::singleShot(0, [&] {
        if (forms::forms::isLoaded<frmOption>()) {
            frmOption& options = forms::forms::get<frmOption>();
            tab = options.SSTab1.Tab();
            delimiterShown = options.framedelimiter.Visible();
            options.cmdCancel.click();
        }
    });
    d.option1_Click();
    EXPECT_EQ(tab, 2);
    EXPECT_FALSE(delimiterShown);
}

TEST_F(FixedWidthExport, FieldPairsGrowAndShrinkAsChosen) {
    auto& d = Shown();
    EXPECT_EQ(d.Caption(), QStringLiteral("Export Fixed Width  File"));
    EXPECT_TRUE(d.Option2.Value());
    EXPECT_EQ(d.exportMode, 1);
    EXPECT_TRUE(d.Text1.Text().isEmpty());
    EXPECT_EQ(Names(d, 2), (QStringList{"Field Name (File 1)", ""}));
    EXPECT_EQ(Names(d, 5), (QStringList{"Field Name (File 2)", ""}));

    Choose(d, 1, 5, 1); // a File 2 field in the last row adds no row
    EXPECT_EQ(d.MSHFlexGrid1.Rows(), 2);
    Choose(d, 1, 2, 1); // a File 1 field there does
    EXPECT_EQ(Names(d, 2), (QStringList{"Field Name (File 1)", "FIRST", ""}));
    EXPECT_EQ(d.MSHFlexGrid1.TextMatrix(1, 3), QStringLiteral("4"));
    EXPECT_EQ(d.MSHFlexGrid1.TextMatrix(1, 7), QStringLiteral("3"));
    Choose(d, 2, 2, 1); // the same File 1 field again: unchanged
    EXPECT_EQ(Names(d, 2), (QStringList{"Field Name (File 1)", "FIRST", ""}));

    // Delete on the row header of the only pair leaves the header and one empty row.
    d.MSHFlexGrid1.setRow(1);
    d.MSHFlexGrid1.setCol(1);
    int key = forms::vbKeyDelete;
    d.MSHFlexGrid1_KeyDown(key, 0);
    EXPECT_EQ(Names(d, 2), (QStringList{"Field Name (File 1)", ""}));
    d.MSHFlexGrid1_KeyDown(key, 0);
    EXPECT_EQ(d.MSHFlexGrid1.Rows(), 2);
    // The field chosen again: the list shows it already and takes it all the same.
    Choose(d, 1, 2, 1);
    EXPECT_EQ(Names(d, 2), (QStringList{"Field Name (File 1)", "FIRST", ""}));
}

// A pick list laid over a field's cell opens on the field the cell shows, not on the one last chosen in
// another row: Enter keeps it; Escape closes the list alone, and the dialog stays.
TEST_F(FixedWidthExport, APickListOpensOnTheFieldItsCellShows) {
    auto& d = Shown();
    Choose(d, 1, 2, 1);
    Choose(d, 2, 2, 2);
    Choose(d, 1, 5, 0);
    Choose(d, 2, 5, 1);
    ASSERT_EQ(Names(d, 5), (QStringList{"Field Name (File 2)", "ID", "FIRST", ""}));
    // The second pair deleted: the list last chose FIRST, which no row holds now.
    d.MSHFlexGrid1.setRow(2);
    d.MSHFlexGrid1.setCol(1);
    int deleteKey = forms::vbKeyDelete;
    d.MSHFlexGrid1_KeyDown(deleteKey, 0);
    ASSERT_EQ(Names(d, 5), (QStringList{"Field Name (File 2)", "ID", ""}));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        forms::testing::ClickCell(d.MSHFlexGrid1, 1, 5);
        settle();
        ASSERT_TRUE(d.cmbfldlist0.Visible());
        QTest::keyClick(d.cmbfldlist0.widget(), Qt::Key_Down, Qt::AltModifier);
        forms::testing::PressInOpenList(key);
        settle();
        EXPECT_EQ(Names(d, 5), (QStringList{"Field Name (File 2)", "ID", ""}));
        EXPECT_TRUE(d.Visible());
    }
}

TEST_F(FixedWidthExport, ExportWritesTheChosenPairsOrSaysWhyNot) {
    auto& d = Shown();
    const QString out = QString::fromStdString(folder_.Path("out.txt"));
    d.OKButton_Click(); // no output: nothing
    EXPECT_TRUE(fake.Calls().empty());

    Choose(d, 1, 2, 1);
    d.Text1.setText(out);
    fake.QueueMsgBox(forms::vbOK);
    d.OKButton_Click();
    EXPECT_EQ(MessageTexts(), QStringList{"Please choose the field of File 2 in row 1."});
    EXPECT_FALSE(std::filesystem::exists(out.toStdString()));

    Choose(d, 1, 5, 1);
    Choose(d, 2, 5, 2);
    Choose(d, 2, 2, 2);
    fake.QueueMsgBox(forms::vbOK);
    d.OKButton_Click();
    EXPECT_EQ(MessageTexts().back(), QStringLiteral("The result has been saved to ") + out);
    EXPECT_EQ(folder_.Read("out.txt"), FixtureText("fw_replace_in_file1", "expected/out.txt"));

    // No pair selected: an empty file, still reported saved.
    gOptions.tMatch(0);
    gOptions.fmatch(0);
    gOptions.umatch(0);
    fake.QueueMsgBox(forms::vbOK);
    d.OKButton_Click();
    EXPECT_EQ(folder_.Read("out.txt"), "");
    EXPECT_EQ(MessageTexts().back(), QStringLiteral("The result has been saved to ") + out);

    const QString bad = QString::fromStdString(folder_.Path("no/out.txt"));
    d.Text1.setText(bad);
    fake.QueueMsgBox(forms::vbOK);
    d.OKButton_Click();
    EXPECT_TRUE(MessageTexts().back().contains(bad)) << MessageTexts().back().toStdString();
    EXPECT_FALSE(MessageTexts().back().startsWith(QStringLiteral("The result")));
}

TEST_F(FixedWidthExport, CancelledOutputEmptiesTheBox) {
    auto& d = forms::forms::get<fixexportdlg>();
    d.Text1.setText("old.txt");
    fake.QueueFileCancel();
    d.Command1_Click();
    EXPECT_EQ(fake.FileDialogs().back().DialogTitle, QStringLiteral("Create a fix width file"));
    EXPECT_TRUE(d.Text1.Text().isEmpty());
}

} // namespace
} // namespace veltro::export_test
