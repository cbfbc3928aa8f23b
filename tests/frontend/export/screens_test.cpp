// Pictures of the export dialogs, for looking at.
#include "dialogs_fixture.h"
#include "frontend/export/data_descriptor.h"
#include "frontend/export/dupfileexportdlg.h"
#include "frontend/export/export_dialogs.h"
#include "frontend/export/export_dlg.h"
#include "frontend/export/fixexportdlg.h"
#include "frontend/export/frm_export_splash.h"
#include "platform/forms/screenshot.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>

namespace veltro::export_test {
namespace {

// Each test fills one dialog and hands it to Capture, which shows it, checks its layout and saves
// the picture. Settings, files and shared state are put in place before forms::get, because a form
// may read them while it loads.
class ScreensExportDialogs : public ExportDialogs {
protected:
    // Shows the window, checks that every control sits inside it with its text in full, and writes its
    // picture to the screens folder.
    static void Capture(forms::Form& f, const QString& file) {
        f.Show();
        settle();
        QWidget* client = f.clientWidget();
        for (forms::Control* c : f.Controls()) {
            // Hidden controls are passed over, as are those without geometry or a widget, so a
            // pick list that is not open can lie anywhere without failing the check.
            QWidget* w = c->widget();
            if (!c->hasGeometry() || w == nullptr || !w->isVisibleTo(client))
                continue;
            SCOPED_TRACE(c->Name().toStdString());
            test_support::ExpectPictureFitsButton(w);
            // A control may sit inside a frame, where its position counts from the frame's corner,
            // so it is mapped to the client area first. The bounds are inclusive: a control that
            // just touches the edge passes.
            const QRect r(w->mapTo(client, QPoint(0, 0)), w->size());
            EXPECT_TRUE(client->rect().contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                // Compares the height the text needs at the label's present width with the height
                // the label has; text that wraps onto one line too many would be cut off.
                EXPECT_LE(label->heightForWidth(label->width()), label->height())
                    << label->text().toStdString();
            }
            if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()) {
                // The size hint includes the style's margins and any check mark as well as the
                // text, so this asks for more room than the bare words take.
                EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
            }
        }
        const QString dir = QStringLiteral(VELTRO_SCREENS_DIR);
        // A failed ASSERT leaves only Capture, not the calling test, so the resets of shared state
        // that follow a Capture call still run.
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = dir + QLatin1Char('/') + file;
        ASSERT_TRUE(forms::SaveScreenshot(f, path));
        // Reading the file back proves that it holds an image: one that cannot be loaded has size
        // 0 by 0. The size expected is that of the whole frame, not of the client area.
        EXPECT_EQ(QImage(path).size(), f.frameWidget()->size());
    }
};

TEST_F(ScreensExportDialogs, DelimitedExport) {
    FillCase("merge_both_files");
    ConfigureDelimited();
    auto& d = forms::forms::get<exports::ExportDlg>();
    // The click handlers take no position, so the current cell is set before each call. The picks
    // alternate between the grids, and row 3 of the first grid comes before its row 2.
    for (const auto& [grid, row] : {std::pair{&d.MSFlexGrid1, 3}, {&d.MSFlexGrid2, 2}, {&d.MSFlexGrid1, 2}}) {
        grid->setRow(row);
        grid->setCol(1);
        grid == &d.MSFlexGrid1 ? d.MSFlexGrid1_Click() : d.MSFlexGrid2_Click();
    }
    // The path is only there to be seen in the picture; OK is not clicked in this test.
    d.Text1.setText("/home/registrar/Veltro/export/merged.txt");
    Capture(d, QStringLiteral("export_delimited.png"));
}

TEST_F(ScreensExportDialogs, DelimitedExportOfANaaccrFile) {
    FillCase("merge_both_files");
    ConfigureDelimited([](MatchSetting& s) { s.datatype(1); });
    // Each line gives an item's number, name, start column and length: Name--Last starts at 10 and
    // is 25 long, so Name--First follows at 35.
    folder_.Write("naaccr10_1.txt", "10,Record Type,1,1\r\n20,Registry Type,2,1\r\n2230,Name--Last,10,25\r\n"
                                    "2240,Name--First,35,14\r\n2300,Medical Record Number,49,11\r\n");
    auto& d = forms::forms::get<exports::ExportDlg>();
    d.MSFlexGrid1.setRow(3);
    d.MSFlexGrid1.setCol(1);
    d.MSFlexGrid1_Click();
    Capture(d, QStringLiteral("export_delimited_naaccr.png"));
}

TEST_F(ScreensExportDialogs, DeduplicationFile) {
    const std::string file = folder_.Write("dedup.txt", FixtureText("dup_merged_file", "dedup.txt"));
    Configure(3, true, {}, [&](MatchSetting& s) {
        s.DataSource(file);
        // The names and the column numbers below are parallel lists, so both must have the same
        // number of entries, here five.
        s.dataItems("ID,FIRST,LAST,BIRTHDATE,SEX");
        s.fldSeqNums("1,2,3,4,5");
    });
    auto& d = forms::forms::get<exports::dupfileexportdlg>();
    for (int row : {3, 2}) {
        d.MSFlexGrid1.setRow(row);
        d.MSFlexGrid1.setCol(1);
        d.MSFlexGrid1_Click();
    }
    Capture(d, QStringLiteral("export_dedup_file.png"));
    // This state outlives the dialog, so it is set back to its defaults rather than left for a
    // later test in the same process.
    exports::TheDedupExportState() = {};
}

TEST_F(ScreensExportDialogs, FixedWidthExport) {
    const std::string lay1 = folder_.Write("file1.lay", "ID,1,3\r\nFIRST,4,5\r\nCITY,9,5\r\n");
    const std::string lay2 = folder_.Write("file2.lay", "ID,1,3\r\nFIRST,4,3\r\nCITY,7,7\r\n");
    gMatchSetting->datatype(2);
    gMatchSetting->dataType0(2);
    gMatchSetting->recLayout(lay1);
    gMatchSetting->RecLayout0(lay2);
    auto& d = forms::forms::get<exports::fixexportdlg>();
    // Column 2 takes a File 1 field and column 5 a File 2 field; items count from 0, so 1 is FIRST
    // and 2 is CITY. The order matters: row 2 exists only once row 1 has its File 1 field. CITY is
    // left without a partner.
    for (const auto& [row, col, item] : {std::tuple{1, 2, 1}, {1, 5, 1}, {2, 2, 2}}) {
        d.MSHFlexGrid1.setRow(row);
        d.MSHFlexGrid1.setCol(col);
        d.MSHFlexGrid1_Click();
        (col == 2 ? d.cmbfldlist : d.cmbfldlist0).setListIndex(item);
    }
    // A list left open would cover the cell beneath it in the picture.
    d.cmbfldlist.setVisible(false);
    d.cmbfldlist0.setVisible(false);
    d.Text1.setText("/home/registrar/Veltro/export/merged.txt");
    Capture(d, QStringLiteral("export_fixed_width.png"));
}

TEST_F(ScreensExportDialogs, ExportNotice) {
    // The path goes into the shared state before the form is loaded on the next line; nothing is
    // set on the form itself.
    exports::TheDelimitedExportState().exportFile = "/home/registrar/Veltro/export/merged.txt";
    Capture(forms::forms::get<exports::frmexportSplash>(), QStringLiteral("export_notice.png"));
    exports::TheDelimitedExportState() = {};
}

TEST_F(ScreensExportDialogs, DataDescriptor) {
    const std::string data = folder_.Write("people.txt", "ID,FIRST,LAST,BIRTHDATE,SEX\r\n"
                                                         "1001,MARY,ANDERSON,19520314,F\r\n"
                                                         "1002,JOHN,BAKER,19480922,M\r\n"
                                                         "1003,LINDA,CARTER,19610107,F\r\n"
                                                         "1004,ROBERT,DAVIS,19550630,M\r\n"
                                                         "1005,SUSAN,EVANS,19700218,F\r\n"
                                                         "1006,JAMES,FOSTER,19431111,M\r\n");
    gMatchSetting->datatype(3);
    // 44 is the code of the comma, which separates the fields of people.txt.
    gMatchSetting->delimiter(44);
    exports::TheDelimitedExportState().isFile1 = true;
    exports::TheDelimitedExportState().dataFile1 = data;
    auto& d = forms::forms::get<exports::Dialog>();
    d.chkdataitem.setValue(forms::vbChecked);
    d.viewdata_Click();
    Capture(d, QStringLiteral("export_data_descriptor.png"));
    exports::TheDelimitedExportState() = {};
}

TEST_F(ScreensExportDialogs, TabardResults) {
    auto& d = forms::forms::get<exports::Tabardexportdlg>();
    d.Tabardreport.setText("/home/registrar/Veltro/export/results.txt");
    Capture(d, QStringLiteral("export_tabard.png"));
}

TEST_F(ScreensExportDialogs, DeduplicationSetsAndPairs) {
    auto& d = forms::forms::get<exports::DupexportDlg>();
    d.dupreport1.setText("/home/registrar/Veltro/export/dups.txt");
    d.dupreport2.setText("/home/registrar/Veltro/export/dups_Pairs.txt");
    Capture(d, QStringLiteral("export_dedup_sets.png"));
    exports::TheDupExportState() = {};
}

TEST_F(ScreensExportDialogs, NonMatches) {
    Configure(3, false, "/home/registrar/Veltro/data/file2.txt");
    auto& d = forms::forms::get<exports::nonexportdlg>();
    d.Text1.setText("/home/registrar/Veltro/export/nonmatches.txt");
    Capture(d, QStringLiteral("export_nonmatches.png"));
}

} // namespace
} // namespace veltro::export_test
