/*
 * Holds the helpers shared by the export dialogs, and three dialogs that export straight from the
 * review. Each dialog lets the user name output files in text boxes, then wraps TheReview() in a
 * ReviewExport and passes it with the names to a writer. The writer's ExportOutcome goes through
 * ReportOutcome, which decides whether the dialog carries on to its success steps. Two dialogs
 * then open what was written and close, while nonexportdlg reports the saved file and stays open.
 * Dialogs that need settings read the configuration file again before they consult gMatchSetting.
 */
#include "frontend/export/export_dialogs.h"

#include "frontend/core/config_file.h"
#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/mainwindow/frm_option.h"
#include "frontend/review/review_export.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"
#include "frontend/writers/dedup_files.h"
#include "frontend/writers/review_results.h"
#include "platform/forms/window_helpers.h"
#include "platform/text/program_paths.h"
#include "platform/text/writable_path.h"

namespace veltro::exports {

using namespace forms;

namespace {

void FileButton(CommandButton& button) {
    // A command button shows its picture only in the graphical style, so the style is set along
    // with it.
    button.setStyle(vbButtonGraphical);
    button.setPicture(ReviewOpenPicture());
}

void FixedDialog(Form& form, const QString& caption, double width, double height) {
    form.setCaption(caption);
    form.setBorderStyle(vbFixedDialog);
    form.setMaxButton(false);
    form.setMinButton(false);
    form.Move(0, 0, width, height);
}

} // namespace

// Call this only once the writer has succeeded: if no program opens the file, the message still
// tells the user that it has been written. The callers here test ReportOutcome first.
void OpenWritten(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    // The file the writer wrote: a stored path names its file-system place.
    const QString written = DisplayText(text::FileSystemPath(TypedBytes(path)));
    if (!ShellOpen(written)) {
        MsgBox(written + QStringLiteral(" has been written, but no program could open it."),
               vbOKOnly + vbInformation);
    }
}

QString AskExportFile(CommonDialog& dialog, const QString& title) {
    dialog.DialogTitle = title;
    dialog.Filter = QStringLiteral("Text Files|*.txt");
    dialog.InitDir = DisplayText(text::ProgramFolderPath("\\export\\"));
    // The dialog object is reused between calls, so the name chosen last time has to be cleared or
    // it would be proposed again.
    dialog.FileName.clear();
    // With CancelError set, Cancel arrives as a FormsError numbered cdlCancel. Only that number
    // becomes an empty text; any other error is thrown on to the caller.
    dialog.CancelError = true;
    try {
        dialog.ShowSave();
    } catch (const FormsError& e) {
        if (e.Number() != cdlCancel) {
            throw;
        }
        return {};
    }
    return dialog.FileName;
}

// A message always means false, whatever the result says, and is shown here, so callers need no
// message of their own. With no message the result alone decides, and Failed then returns false
// without showing anything.
bool ReportOutcome(const ExportOutcome& outcome) {
    if (outcome.message.empty()) {
        return outcome.result != ExportOutcome::Result::Failed;
    }
    MsgBox(DisplayText(outcome.message), vbOKOnly + vbExclamation);
    return false;
}

QString AskOutputFile(CommonDialog& dialog, const QString& title) {
    dialog.DialogTitle = title;
    dialog.Filter = QStringLiteral("Text Files|*.txt");
    dialog.InitDir = DisplayText(text::ProgramFolderPath("\\export\\"));
    // Here the clearing also carries the Cancel result: with CancelError off, ShowSave simply
    // returns, and the name still being empty is what tells the caller that nothing was chosen.
    dialog.FileName.clear();
    dialog.CancelError = false;
    dialog.ShowSave();
    return dialog.FileName;
}

std::optional<QString> AskOpenFile(CommonDialog& dialog, const QString& title, const QString& filter,
                                   std::string_view storedFolder) {
    dialog.DialogTitle = title;
    dialog.Filter = filter;
    dialog.InitDir = DisplayText(text::WritablePath(storedFolder));
    dialog.CancelError = true;
    try {
        dialog.ShowOpen();
    } catch (const FormsError& e) {
        // Cancel becomes nullopt rather than an empty text, so callers can tell it apart from a
        // returned name. Other errors go on to the caller.
        if (e.Number() == cdlCancel) {
            return std::nullopt;
        }
        throw;
    }
    return dialog.FileName;
}

void ChooseDataFile(CommonDialog& dialog, int fileNo, TextBox& shownIn, std::string& dataFile,
                    bool& isFile1) {
    const auto chosen =
        AskOpenFile(dialog, fileNo == 1 ? QStringLiteral("Select File 1") : QStringLiteral("Select File 2"),
                    QStringLiteral("*.txt"), "\\data\\");
    if (!chosen) {
        return;
    }
    // The flag, the path and the box change together, and only after the Cancel test. File number
    // 1 sets isFile1 to true; any other number sets it to false.
    isFile1 = fileNo == 1;
    dataFile = TypedBytes(*chosen);
    shownIn.setText(*chosen);
}

std::string LoadReviewConfiguration(Form& form) {
    CenterForm(form);
    SetFormFont(form);
    // The path is returned even when reading fails, so the return value says nothing about
    // success; a failure is reported only through ShowConfigurationFailure.
    std::string path = TheReview().cfgPath;
    ShowConfigurationFailure(ReadConfigFile(path));
    return path;
}

void ShowExportOptions() {
    veltro::forms::forms::get<frmOption>().Show(vbModal);
}

// --- Tabardexportdlg ------------------------------------------------------------------------------------

Tabardexportdlg::Tabardexportdlg() : Form(QStringLiteral("Tabardexportdlg")) {
    FixedDialog(*this, QStringLiteral("Export"), 7200, 2520);
    Label1.setWordWrap(true);
    Label1.Move(240, 240, 6600, 540);
    Tabardreport.Move(240, 840, 5940, 360);
    FileButton(cmdopen1);
    cmdopen1.Move(6300, 810, 540, 420);
    OKButton.setCaption(QStringLiteral("Export"));
    // Enter presses the default button and Escape the cancel button, so the dialog can be used
    // without the mouse.
    OKButton.setDefault(true);
    OKButton.Move(3960, 1440, 1335, 420);
    CancelButton.setCaption(QStringLiteral("Cancel"));
    CancelButton.setCancel(true);
    CancelButton.Move(5505, 1440, 1335, 420);
    cmdopen1.Click.connect(this, &Tabardexportdlg::cmdopen1_Click);
    OKButton.Click.connect(this, &Tabardexportdlg::OKButton_Click);
    CancelButton.Click.connect(this, &Tabardexportdlg::CancelButton_Click);
}

void Tabardexportdlg::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
    Label1.setCaption(
        QStringLiteral("Save the results of the manual review to the tab delimited file below:"));
}

void Tabardexportdlg::cmdopen1_Click() {
    Tabardreport.setText(AskExportFile(Comdlg1, QStringLiteral("Create a delimited file")));
}

void Tabardexportdlg::OKButton_Click() {
    ReviewExport review{TheReview()};
    const QString name = Tabardreport.Text();
    // A failed export returns here with the dialog still loaded and the name in its box, so the
    // user can choose another and try again.
    if (!ReportOutcome(tabardFinal(review, TypedBytes(name)))) {
        return;
    }
    OpenWritten(name);
    Unload();
}

// --- DupexportDlg ---------------------------------------------------------------------------------------

DupExportState& TheDupExportState() {
    // Lives outside the form, so the two names outlast its unloading: Form_Unload writes them and
    // Form_Load puts them back into the boxes.
    static DupExportState state;
    return state;
}

DupexportDlg::DupexportDlg() : Form(QStringLiteral("DupexportDlg")) {
    FixedDialog(*this, QStringLiteral("Export"), 7920, 3360);
    Label1.setWordWrap(true);
    Label1.Move(240, 180, 7320, 540);
    dupreport1.Move(240, 780, 6660, 360);
    FileButton(cmdopen1);
    cmdopen1.Move(7020, 750, 540, 420);
    Label2.setWordWrap(true);
    Label2.Move(240, 1320, 7320, 300);
    dupreport2.Move(240, 1680, 6660, 360);
    FileButton(cmdopen2);
    cmdopen2.Move(7020, 1650, 540, 420);
    OKButton.setCaption(QStringLiteral("Export"));
    OKButton.setDefault(true);
    OKButton.Move(4680, 2280, 1335, 420);
    CancelButton.setCaption(QStringLiteral("Close"));
    CancelButton.setCancel(true);
    CancelButton.Move(6225, 2280, 1335, 420);
    cmdopen1.Click.connect(this, &DupexportDlg::cmdopen1_Click);
    cmdopen2.Click.connect(this, &DupexportDlg::cmdopen2_Click);
    OKButton.Click.connect(this, &DupexportDlg::OKButton_Click);
    CancelButton.Click.connect(this, &DupexportDlg::CancelButton_Click);
}

void DupexportDlg::Form_Load() {
    SetFormFont(*this);
    Label1.setCaption(QStringLiteral(
        "Save all true linked and distinctive records sorted by Set ID to the delimited file below:"));
    Label2.setCaption(
        QStringLiteral("Save all true linked pairs sorted by Set ID to the delimited file below:"));
    dupreport1.setText(TheDupExportState().recordsFile);
    dupreport2.setText(TheDupExportState().pairsFile);
}

void DupexportDlg::Form_Unload(int& /*Cancel*/) {
    // Runs for Close as well as after a successful export, since both go through Unload. The
    // values are matched by position, so their order must follow the members of DupExportState.
    TheDupExportState() = {dupreport1.Text(), dupreport2.Text()};
}

void DupexportDlg::cmdopen1_Click() {
    const QString records = AskExportFile(Comdlg1, QStringLiteral("Create a delimited file"));
    dupreport1.setText(records);
    // Proposes a pairs file beside the records file by replacing the last four characters:
    // "out.txt" has seven, keeps "out" and becomes "out_Pairs.txt". This overwrites a pairs name
    // already in the box. After Cancel the text is empty, and the length test leaves the second
    // box alone.
    if (records.size() >= 4) {
        dupreport2.setText(records.left(records.size() - 4) + QStringLiteral("_Pairs.txt"));
    }
}

void DupexportDlg::cmdopen2_Click() {
    dupreport2.setText(AskExportFile(Comdlg1, QStringLiteral("Create a delimited file")));
}

void DupexportDlg::OKButton_Click() {
    ReviewExport review{TheReview()};
    const QString records = dupreport1.Text();
    const QString pairs = dupreport2.Text();
    // One outcome covers both files, so neither is opened unless the whole export succeeded.
    // OpenWritten passes over a name left empty.
    if (!ReportOutcome(dupFinal(review, TypedBytes(records), TypedBytes(pairs)))) {
        return;
    }
    OpenWritten(records);
    OpenWritten(pairs);
    Unload();
}

// --- nonexportdlg ---------------------------------------------------------------------------------------

QString NonMatchExplanation() {
    // Built once and kept; each call joins the three paragraphs anew, with a blank line between
    // them.
    static const QString paragraphs[] = {
        QStringLiteral(
            "This export option allows you to export all non-matching records from the linkage in a single "
            "export file. This export file will include all records from File 2 that generated a linkage "
            "score "
            "lower than Cutoff Value specified for the linkage on the Linkage Configuration window,as well "
            "as "
            "any records that have been assigned a false match status upon review of potential matches "
            "presented for review on the Manual Review window."),
        QStringLiteral("The All Non-matches export file will be exported in the same file format as File 2. "
                       "If File 2 is a "
                       "delimited fie,the All Non-matches export will be exported with the same "
                       "delimiter,fields,and field "
                       "order as File 2. If File 2 is a fixed width file, the All-Non-matches export file "
                       "will be exported "
                       "with the same fields and record layout as File 2."),
        QStringLiteral(
            "Note:When using this export option,use of the Generate Non-matches Report option on the "
            "Linkage Configuration window is not needed"),
    };
    return paragraphs[0] + QStringLiteral("\r\n\r\n") + paragraphs[1] + QStringLiteral("\r\n\r\n") +
           paragraphs[2];
}

nonexportdlg::nonexportdlg() : Form(QStringLiteral("nonexportdlg")) {
    FixedDialog(*this, QStringLiteral("Export ALL Non-matches "), 7800, 6000);
    Label2.setCaption(QStringLiteral("Export all non-matches to"));
    Label2.Move(240, 240, 3000, 300);
    Text1.Move(240, 600, 6600, 360);
    FileButton(Command1);
    Command1.Move(6960, 570, 540, 420);
    Label1.setWordWrap(true);
    Label1.Move(240, 1140, 7260, 3840);
    cmdok.setCaption(QStringLiteral("Export"));
    cmdok.setDefault(true);
    cmdok.Move(4620, 5100, 1335, 420);
    cmdcancel.setCaption(QStringLiteral("Close"));
    cmdcancel.setCancel(true);
    cmdcancel.Move(6165, 5100, 1335, 420);
    Command1.Click.connect(this, &nonexportdlg::Command1_Click);
    cmdok.Click.connect(this, &nonexportdlg::cmdok_Click);
    cmdcancel.Click.connect(this, &nonexportdlg::cmdcancel_Click);
}

void nonexportdlg::Form_Load() {
    CenterForm(*this);
    SetFormFont(*this);
    configPath = TheReview().cfgPath;
    // Has to come before the File 2 tests below, which read the settings this call fills.
    ShowConfigurationFailure(ReadConfigFile(configPath));
    // A deduplication's configuration may still carry the File 2 of an older linkage: it has none.
    hasFile2_ = gMatchSetting->deduplicating() == 0 && !gMatchSetting->DataSource0().empty();
    // Set on every load together with hasFile2_, so the path is empty whenever the flag is false
    // and no earlier review's File 2 remains.
    file2Path = hasFile2_ ? gMatchSetting->DataSource0() : std::string();
    Label1.setCaption(NonMatchExplanation());
}

void nonexportdlg::Command1_Click() {
    Text1.setText(AskOutputFile(Comdlg1, QStringLiteral("Create a File")));
}

void nonexportdlg::cmdok_Click() {
    const QString output = Text1.Text();
    // Both refusals come before the pause and the hourglass, so a missing name or a review without
    // File 2 is answered at once.
    if (output.isEmpty()) {
        MsgBox(QStringLiteral("Please provide the output file"));
        return;
    }
    if (!hasFile2_) {
        MsgBox(QStringLiteral("This review has no File 2; there are no non-matches of File 2 to export."),
               vbOKOnly + vbExclamation);
        return;
    }
    // Handles the events already waiting, such as repainting, before this thread sleeps for a
    // second and then stays busy in nonmatch.
    DoEvents();
    Sleep(1000);
    SetScreenMousePointer(vbHourglass);
    const ReviewExport review{TheReview()};
    const ExportOutcome outcome = nonmatch(review, file2Path, TypedBytes(output));
    // The pointer is restored before the outcome is examined, so it returns to normal after a
    // failure too and the message boxes do not appear under an hourglass.
    SetScreenMousePointer(vbDefault);
    if (ReportOutcome(outcome)) {
        MsgBox(QStringLiteral("The result has been saved to ") + output);
    }
}

} // namespace veltro::exports
