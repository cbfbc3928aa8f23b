/*
 * Brings the progress dialog into the states a user can meet, without an engine or data files, and
 * saves a picture of each. Some captions are set directly, while others come from a Class1 sink
 * that is sent events by hand. Before each picture the dialog settles, and then either the bar's
 * position or the fit of the captions is checked. The second test takes one dialog through several
 * states in turn, so each state has to replace whatever the one before it left behind.
 */
#include "frontend/run/class1.h"
#include "frontend/run/dlg_progress.h"
#include "frontend/run/exit_status.h"
#include "platform/forms/screenshot.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QDir>

namespace veltro {
namespace {

class Screens : public forms::testing::FormsTest {};

TEST_F(Screens, ProgressDialogWhileScoring) {
    dlgProgress& d = forms::forms::get<dlgProgress>();
    d.Label1.setCaption(QStringLiteral("Start time=14/12/2026 09:30:12"));
    d.Lblpreread.setCaption(QStringLiteral(
        "Veltro is preparing the linkage configuration, and will begin reading data files shortly"));
    d.lblreaddata.setCaption(QStringLiteral("Reading data"));
    d.Show();
    // The sink is given no dialog, so the test relies on its events reaching the form that
    // get<dlgProgress>() returns. It is reference counted and let go with Release.
    Class1* sink = Class1::Create();
    sink->KepEvent6(107);
    sink->KepEvent3(250, 1000);
    sink->Release();
    settle();
    // The bar keeps the labels' margin from both sides of the dialog.
    const QRect bar = d.ProgressBar1.widget()->geometry();
    // Geometry is read after settle(), once the layout has its final sizes.
    const int margin = d.lblreaddata.widget()->geometry().left();
    EXPECT_EQ(bar.left(), margin);
    // QRect::right() is the last pixel inside the bar, hence the extra 1: in a client area 400
    // wide, a bar from 10 to 389 leaves 400 - 1 - 389 = 10.
    EXPECT_GE(d.clientWidget()->width() - 1 - bar.right(), margin);
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    EXPECT_TRUE(forms::SaveScreenshot(d, QStringLiteral(VELTRO_SCREENS_DIR "/dlgProgress.png")));
}

// The outcomes' longest texts stand whole in their labels and buttons.
TEST_F(Screens, ProgressDialogOutcomesShowTheirTextsWhole) {
    dlgProgress& d = forms::forms::get<dlgProgress>();
    d.Label1.setCaption(QStringLiteral("Start time=14/12/2026 09:30:12"));
    d.Label2.setCaption(QStringLiteral("End time=14/12/2026 09:31:14"));
    d.Label3.setCaption(QStringLiteral("Total time=0:01:02"));
    d.Show();
    Class1* sink = Class1::Create();
    sink->KepEvent6(-2);
    sink->Release();
    settle();
    test_support::ExpectCaptionsWhole(d);
    EXPECT_TRUE(forms::SaveScreenshot(d, QStringLiteral(VELTRO_SCREENS_DIR "/dlgProgress_no_matches.png")));

    d.cmdcancel.setCaption(QStringLiteral("Conduct Manual Review Now"));
    d.cmdclose.setVisible(true);
    d.lblreport.setCaption(QStringLiteral("A data or report file could not be read or written: cannot create "
                                          "/home/registrar/veltro/report/2026/LinkageReport.txt; see log.txt "
                                          "in /home/registrar/veltro."));
    settle();
    test_support::ExpectCaptionsWhole(d);
    EXPECT_TRUE(forms::SaveScreenshot(d, QStringLiteral(VELTRO_SCREENS_DIR "/dlgProgress_review.png")));

    // A failed connection: the driver's reason stands below the failure's own text.
    d.Label3.setCaption(QString());
    // Clears what the earlier outcomes left, so that the picture shows this failure alone.
    d.lblMsg.setCaption(QString());
    d.cmdcancel.setCaption(QStringLiteral("Exit"));
    d.cmdclose.setVisible(false);
    d.setCaption(QStringLiteral("Linkage Process Terminated Unexpectly!"));
    sink = Class1::Create();
    sink->KepEvent6(-1);
    sink->Release();
    // Set after the event, so that the sink's handling of it cannot replace the text.
    d.lblreport.setCaption(WithLogFolder(
        QStringLiteral("SQLSTATE IM002: [unixODBC][Driver Manager]Data source name not found and no default "
                       "driver specified"),
        QStringLiteral("/home/registrar/veltro")));
    settle();
    test_support::ExpectCaptionsWhole(d);
    EXPECT_TRUE(
        forms::SaveScreenshot(d, QStringLiteral(VELTRO_SCREENS_DIR "/dlgProgress_connection_failed.png")));

    // A database read that failed midway: where and why stand where the result would.
    d.lblreaddata.setCaption(QStringLiteral("Reading data... "));
    RunResult failed;
    failed.failureCode = 2;
    failed.engineLine = QStringLiteral(
        "database read failed at record 1001 of 3000 (table Patients, fetching the row): SQLSTATE "
        "08S01: could not receive data from server: Connection reset by peer");
    // The text comes from RunExitStatus itself, so the label is tested with the wording a real
    // failure gets.
    d.lblreport.setCaption(RunExitStatus(failed, QStringLiteral("/home/registrar/veltro")).text);
    settle();
    test_support::ExpectCaptionsWhole(d);
    EXPECT_TRUE(
        forms::SaveScreenshot(d, QStringLiteral(VELTRO_SCREENS_DIR "/dlgProgress_database_read_failed.png")));
}

} // namespace
} // namespace veltro
