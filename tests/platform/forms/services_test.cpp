/*
 * Checks the calls that reach outside a form (message boxes, file and colour dialogs, help, shell,
 * clipboard, pointer, program end) against the recording fake that the fixture installs. A test
 * queues an answer, makes the call as form code would, then compares both the result and what the
 * fake recorded. An answer has to be queued before the call that takes it, and the fixture's
 * teardown fails a test that leaves one unused. The dialog tests share one form class, whose file
 * dialog carries the settings they expect to see passed on.
 */
#include "platform/forms/controls.h"
#include "platform/forms/services.h"
#include "tests/platform/forms/support/forms_test.h"

namespace veltro::forms {
namespace {

class frmDialogs : public Form {
public:
    frmDialogs() : Form(QStringLiteral("frmDialogs")) {
        dlgFile.DialogTitle = QStringLiteral("Open Configuration File");
        dlgFile.Filter = QStringLiteral("Configuration (*.cfg)|*.cfg|All Files (*.*)|*.*");
        dlgFile.InitDir = QStringLiteral("/data/Configuration");
    }
    // Initialised before the constructor's body runs, so the body can already set the dialog's
    // properties.
    CommonDialog dlgFile{*this, QStringLiteral("dlgFile")};
};

class Services : public testing::FormsTest {};

TEST_F(Services, MessageBoxAnswersFromTheQueueAndRecordsWhatItShowed) {
    fake.QueueMsgBox(vbYes);
    // Buttons and icon travel summed in one argument; the checks below expect the fake to have
    // split the sum again.
    EXPECT_EQ(MsgBox(QStringLiteral("Save changes?"), vbYesNo + vbQuestion, QStringLiteral("Veltro")), vbYes);
    fake.QueueMsgBox(vbOK);
    EXPECT_EQ(MsgBox(QStringLiteral("Done.")), vbOK);
    // Asserted rather than expected, since the lines below index into the list.
    ASSERT_EQ(fake.MessageBoxes().size(), 2u);
    const auto& box = fake.MessageBoxes()[0];
    EXPECT_EQ(box.text, QStringLiteral("Save changes?"));
    EXPECT_EQ(box.buttons, vbYesNo);
    EXPECT_EQ(box.icon, vbQuestion);
    EXPECT_EQ(box.title, QStringLiteral("Veltro"));
    // Without a title, the application's.
    EXPECT_EQ(fake.MessageBoxes()[1].title, QStringLiteral("Veltro"));
}

TEST_F(Services, AnUnexpectedOrUnanswerableBoxIsReportedWithItsText) {
    QStringList reported;
    // Replaces the fixture's handler, which would fail the test on the very reports wanted here.
    fake.onUnexpected = [&](const QString& m) { reported << m; };
    // Nothing is queued, so the box is reported and still answers vbOK, letting the caller go on.
    EXPECT_EQ(MsgBox(QStringLiteral("File not found!"), vbOKOnly + vbCritical), vbOK);
    // Yes is no button of a Retry/Cancel box: the box is reported and answers vbCancel. The queued
    // answer must still count as used, or teardown fails.
    fake.QueueMsgBox(vbYes);
    EXPECT_EQ(MsgBox(QStringLiteral("Retry?"), vbRetryCancel), vbCancel);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("File not found!")));
    EXPECT_TRUE(reported[1].contains(QStringLiteral("Retry?")));
}

TEST_F(Services, CommonDialogPassesItsSettingsAndTakesTheAnswer) {
    auto& f = forms::get<frmDialogs>();
    fake.QueueFileName(QStringLiteral("/data/Configuration/run1.cfg"), 1);
    f.dlgFile.ShowOpen();
    EXPECT_EQ(f.dlgFile.FileName, QStringLiteral("/data/Configuration/run1.cfg"));
    EXPECT_EQ(f.dlgFile.FileTitle(), QStringLiteral("run1.cfg"));
    ASSERT_EQ(fake.FileDialogs().size(), 1u);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Open Configuration File"));
    EXPECT_EQ(fake.FileDialogs()[0].Filter,
              QStringLiteral("Configuration (*.cfg)|*.cfg|All Files (*.*)|*.*"));
    EXPECT_EQ(fake.FileDialogs()[0].InitDir, QStringLiteral("/data/Configuration"));

    // Cancel: an error with CancelError set, else the name stays.
    fake.QueueFileCancel();
    f.dlgFile.ShowSave();
    EXPECT_EQ(f.dlgFile.FileName, QStringLiteral("/data/Configuration/run1.cfg"));
    f.dlgFile.CancelError = true;
    fake.QueueFileCancel();
    try {
        f.dlgFile.ShowSave();
        // Without this line a ShowSave that returned normally would pass unnoticed.
        ADD_FAILURE() << "no error on cancel";
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), cdlCancel);
    }
    fake.QueueColor(0xC0FFFF);
    f.dlgFile.ShowColor();
    EXPECT_EQ(f.dlgFile.Color, 0xC0FFFF);
    // Cancelled dialogs are recorded too, hence ShowSave twice.
    EXPECT_EQ(fake.CallNames(), (QStringList{"ShowOpen", "ShowSave", "ShowSave", "ShowColor"}));
}

// A name typed into a save dialog without an extension gets the chosen filter's; the open dialog, "*.*" and a
// name with an extension keep the name.
TEST_F(Services, ASavedNameWithoutExtensionTakesTheFilters) {
    struct Case {
        const char* filter;
        // Counts from 1 over the description and pattern pairs: in "Text Files|*.txt|All
        // Files|*.*", 1 means *.txt and 2 means *.*.
        int chosenFilter;
        const char* typed;
        // Only a dot in the last part of the path makes an extension: "/pf/my.dir/out" becomes
        // "/pf/my.dir/out.txt". A filter without a bar, such as "*.exp", adds nothing.
        const char* saved;
    } cases[] = {
        {"(Configuration Files)|*.cfg", 1, "/pf/Configuration/mylink", "/pf/Configuration/mylink.cfg"},
        {"(Linkage View)|*.view", 1, "/pf/report/myreview", "/pf/report/myreview.view"},
        {"Text Files|*.txt|All Files|*.*", 1, "/pf/report/out", "/pf/report/out.txt"},
        {"Text Files|*.txt|All Files|*.*", 2, "/pf/report/out", "/pf/report/out"},
        {"Text Files|*.txt", 1, "/pf/report/out.lst", "/pf/report/out.lst"},
        {"Text Files|*.txt", 1, "/pf/my.dir/out", "/pf/my.dir/out.txt"},
        {"(ALL Files)|*.*", 1, "/pf/layout", "/pf/layout"},
        {"*.exp", 1, "/pf/export/x", "/pf/export/x"},
    };
    auto& f = forms::get<frmDialogs>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f.dlgFile.Filter = QString::fromLatin1(c.filter);
        fake.QueueFileName(QString::fromLatin1(c.typed), c.chosenFilter);
        f.dlgFile.ShowSave();
        EXPECT_EQ(f.dlgFile.FileName, QString::fromLatin1(c.saved));
    }
    // The same filter and name as the first case, now through ShowOpen, which must not add ".cfg".
    f.dlgFile.Filter = QStringLiteral("(Configuration Files)|*.cfg");
    fake.QueueFileName(QStringLiteral("/pf/Configuration/mylink"), 1);
    f.dlgFile.ShowOpen();
    EXPECT_EQ(f.dlgFile.FileName, QStringLiteral("/pf/Configuration/mylink"));
}

TEST_F(Services, OtherServicesAreRecordedInOrder) {
    HtmlHelp(QStringLiteral("/opt/veltro/Veltro_Users_Guide.chm"), HH_HELP_CONTEXT, 1040);
    EXPECT_TRUE(ShellOpen(QStringLiteral("/data/export/out file.txt")));
    Clipboard().Clear();
    Clipboard().SetText(QStringLiteral("a\tb"));
    Beep();
    Sleep(250);
    EXPECT_TRUE(SetIdlePriority());
    SetScreenMousePointer(vbHourglass);
    SetScreenMousePointer(vbDefault);
    DoEvents();
    // Under the fake this returns, so the checks below still run.
    End(1);
    EXPECT_EQ(fake.CallNames(),
              (QStringList{"HtmlHelp", "Shell", "Clipboard.Clear", "Clipboard.SetText", "Beep", "Sleep",
                           "SetIdlePriority", "MousePointer", "MousePointer", "DoEvents", "End"}));
    // Arguments are recorded as text, numbers included: HH_HELP_CONTEXT appears as "15".
    EXPECT_EQ(fake.Calls()[0].args, (QStringList{"/opt/veltro/Veltro_Users_Guide.chm", "15", "1040"}));
    // The space in the path does not split it; it stays one argument.
    EXPECT_EQ(fake.Calls()[1].args, QStringList{"/data/export/out file.txt"});
    EXPECT_EQ(Clipboard().GetText(), QStringLiteral("a\tb"));
    EXPECT_TRUE(fake.Ended());
    EXPECT_EQ(fake.ExitCode(), 1);
    EXPECT_EQ(GetSystemMetrics(16), 1024);
    EXPECT_EQ(GetSystemMetrics(17), 705);
    EXPECT_EQ(GetSystemMetrics(15), 20);
}

} // namespace
} // namespace veltro::forms
