/*
 * Fills the smaller windows with sample data, checks their layout and writes a picture of each
 * state to the screens folder. The tests first set the globals or files a window draws on, then
 * fetch the form and hand it to Capture, which does all the showing, measuring and saving.
 * Settings live in the global gMatchSetting, so a test that depends on them puts a new object
 * there instead of relying on what an earlier test left. Tests that write files keep their
 * temporary program folder alive until the picture is taken.
 */
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/mainwindow/dlg_naaccr.h"
#include "frontend/mainwindow/frm_about.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_option.h"
#include "frontend/mainwindow/frm_splash.h"
#include "frontend/mainwindow/frm_upgrade.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/support/test_database.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>

namespace veltro::forms {
namespace {

class ScreensSmallWindows : public testing::FormsTest {
protected:
    // Shows the window, checks that every control sits inside it with its text in full, and writes its
    // picture to the screens folder.
    static void Capture(Form& f, const QString& file) {
        // Events must run between showing and measuring, because Qt may lay out and resize widgets
        // only once they are processed.
        f.Show();
        settle();
        QWidget* client = f.clientWidget();
        for (Control* c : f.Controls()) {
            QWidget* w = c->widget();
            // Visibility is asked relative to the client area, so a control inside a hidden
            // container is skipped too and cannot fail the checks below.
            if (!c->hasGeometry() || !w->isVisibleTo(client))
                continue;
            SCOPED_TRACE(c->Name().toStdString());
            // A control may sit inside a frame or tab, where its own position counts from that
            // parent. Mapping its corner to the client area puts all rectangles in one coordinate
            // system.
            const QRect r(w->mapTo(client, QPoint(0, 0)), w->size());
            EXPECT_TRUE(client->rect().contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                // heightForWidth gives the height the text needs once wrapped at the label's
                // present width. If that is 40 pixels in a label 26 high, the last lines would be
                // cut off.
                EXPECT_LE(label->heightForWidth(label->width()), label->height());
            }
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                // A button's size hint takes in its text and the margins around it, so a narrower
                // button would clip its caption.
                EXPECT_LE(button->sizeHint().width(), button->width());
            }
        }
        const QString dir = QStringLiteral(VELTRO_SCREENS_DIR);
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = dir + QLatin1Char('/') + file;
        ASSERT_TRUE(SaveScreenshot(f, path));
        // Reading the file back proves that a valid image was written. Its size is compared with
        // the frame widget, not with the client area measured above.
        EXPECT_EQ(QImage(path).size(), f.frameWidget()->size());
    }
};

TEST_F(ScreensSmallWindows, LogonWithTheDateRange) {
    corvane::testing::TestDatabase::Get();
    // Settings are complete before the form is fetched, so it finds them whether it reads them on
    // loading or on showing.
    gMatchSetting = std::make_shared<MatchSetting>();
    gMatchSetting->DataSource(corvane::testing::TestDatabase::kDataSource);
    gMatchSetting->subsetting(-1);
    gMatchSetting->dxdatefrom("20100101");
    gMatchSetting->dxdateto("20121231");
    auto& f = forms::get<frmODBCLogon>();
    f.txtUID.setText(QStringLiteral("registrar"));
    f.txtPWD.setText(QStringLiteral("secret"));
    Capture(f, QStringLiteral("mainwindow_frmODBCLogon.png"));
}

// A stored data source that is a connection string with a password: the list's text masks it.
TEST_F(ScreensSmallWindows, LogonWithAStoredConnectionString) {
    corvane::testing::TestDatabase::Get();
    gMatchSetting = std::make_shared<MatchSetting>();
    // The password holds a semicolon inside braces, which a connection string counts as part of
    // the value. A mask that stopped at the first semicolon would leave the tail, cret}, readable
    // in the picture.
    gMatchSetting->DataSource("Driver=SQLite3;Database=/data/registry.db;PWD={se;cret}");
    Capture(forms::get<frmODBCLogon>(), QStringLiteral("mainwindow_frmODBCLogon_masked.png"));
}

TEST_F(ScreensSmallWindows, Splash) {
    Capture(forms::get<frmSplash>(), QStringLiteral("mainwindow_frmSplash.png"));
}

TEST_F(ScreensSmallWindows, About) {
    Capture(forms::get<frmAbout>(), QStringLiteral("mainwindow_frmAbout.png"));
}

TEST_F(ScreensSmallWindows, UpgradePrompt) {
    Capture(forms::get<frmUpgrade>(), QStringLiteral("mainwindow_frmUpgrade.png"));
}

TEST_F(ScreensSmallWindows, ItemList) {
    test_support::TempProgramFolder folder;
    std::string items;
    const char* names[] = {"Record Type",
                           "Registry Type",
                           "Patient ID Number",
                           "Addr at DX--City",
                           "Addr at DX--State",
                           "County at DX",
                           "Race 1",
                           "Sex",
                           "Age at Diagnosis",
                           "Date of Birth",
                           "Date of Diagnosis",
                           "Primary Site"};
    // Runs parallel to names: entry i of both arrays makes one line of the file, so they must keep
    // the same length and order, and the loop's bound of 12 must follow them.
    const int numbers[] = {10, 30, 20, 70, 80, 90, 160, 220, 230, 240, 390, 400};
    // The first pass gives "10,Record Type,x,y" and the third "20,Patient ID Number,x,y", each
    // ended by CR LF.
    for (int i = 0; i < 12; ++i)
        items += std::to_string(numbers[i]) + "," + names[i] + ",x,y\r\n";
    folder.Write("naaccr10_1.txt", items);
    auto& d = forms::get<DlgNAACCR>();
    // One item unticked, to show both pictures.
    d.MSFlexGrid1.setRow(3);
    d.MSFlexGrid1.setCol(0);
    // The picture goes to the grid's current cell, so row and column have to be set first.
    d.MSFlexGrid1.setCellPicture(d.Image2.Picture());
    Capture(d, QStringLiteral("mainwindow_DlgNAACCR.png"));
}

TEST_F(ScreensSmallWindows, OptionsOnEachTab) {
    test_support::TempProgramFolder folder;
    gMatchSetting = std::make_shared<MatchSetting>();
    // Defaults are global as well. They are rebuilt from an empty Goptions so that values changed
    // by an earlier test cannot show up in these pictures.
    gDefaultOptions = Goptions();
    SetDefaultOptions(gDefaultOptions);
    folder.Write("Options.ini",
                 "[Manual Review]\r\nmissingcolor=-2147483630\r\n[Export]\r\nTrue "
                 "Match=1\r\nUncertain Match=1\r\nDelimiter=124\r\n[Data Link]\r\nTabardUser=1\r\n");
    auto& d = forms::get<frmOption>();
    const char* files[] = {"mainwindow_frmOption_DataLink.png", "mainwindow_frmOption_ManualReview.png",
                           "mainwindow_frmOption_Export.png"};
    // One form serves all three passes. The tab is switched before Capture, which measures what is
    // visible at that moment; pass 1, for example, selects the second tab and writes the Manual
    // Review picture.
    for (int tab = 0; tab < 3; ++tab) {
        d.SSTab1.setTab(tab);
        Capture(d, QString::fromLatin1(files[tab]));
    }
}

} // namespace
} // namespace veltro::forms
