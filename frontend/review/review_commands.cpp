#include "frontend/review/review_commands.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/globals.h"
#include "frontend/core/history.h"
#include "frontend/core/text_helpers.h"
#include "frontend/review/dlg_class.h"
#include "frontend/review/dlg_hide.h"
#include "frontend/review/review_dialogs.h"
#include "frontend/review/review_window.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <string>

namespace veltro {

namespace {

ReviewWindowShower gShower = nullptr;

const char* const kViewFilter = "(Linkage View)|*.view";

std::string ViewHistory() {
    return text::ProgramFolder() + "\\veltroview.his";
}

std::string WorkingView() {
    return text::ProgramFolder() + ReviewState::kWorkingView;
}

ReviewCommandHost* Host() {
    return dynamic_cast<ReviewCommandHost*>(forms::FindForm(QStringLiteral("frmVeltro")));
}

// True when the chosen file opens for reading. A folder, a device or a named pipe is refused with a message
// naming it and never opened: a pipe without a writer would keep the open waiting for ever.
bool Readable(const std::string& path, std::string_view what) {
    return !RefuseNotRegularFile(path, what) && FileOpensForReading(path);
}

// Shows the view dialog prepared with `title` and `filter`; false when there is no main window or the
// user cancelled. `path` gets the chosen file.
bool ChooseFile(const char* title, const char* filter, bool save, std::string& path) {
    ReviewCommandHost* host = Host();
    if (host == nullptr) {
        return false;
    }
    forms::CommonDialog& dialog = host->ViewDialog();
    if (save) {
        dialog.FileName.clear();
    }
    dialog.DialogTitle = QString::fromLatin1(title);
    dialog.Filter = QString::fromLatin1(filter);
    dialog.FilterIndex = 1;
    dialog.InitDir = QString::fromStdString(text::ProgramFolderPath("\\report"));
    dialog.CancelError = true;
    vb::ResumeNext err;
    err.Run([&] { save ? dialog.ShowSave() : dialog.ShowOpen(); });
    if (err.number() != 0 || dialog.FileName.isEmpty()) {
        return false;
    }
    path = dialog.FileName.toStdString();
    return true;
}

// The commands that read or write pairs do nothing without a loaded review: an opening that failed leaves
// none, and nothing of the review before it.
bool ReviewLoaded() {
    return TheReview().reviewLoaded;
}

SaveOutcome Save(const std::string& path) {
    ReviewWindow* window = LoadedReviewWindow();
    return window != nullptr ? window->saveView(path) : TheReview().saveView(path);
}

// The path first in the view history, then the recent view items rebuilt.
void RememberView(const std::string& path) {
    AddHistoryEntry(path, ViewHistory());
    if (ReviewCommandHost* host = Host()) {
        host->RefreshRecentViews();
    }
}

// False, with nothing opened, when the other windows cannot all close.
bool OpenReview(std::int16_t mode, const std::string& path) {
    if (!review_commands::CloseOtherWindows()) {
        return false;
    }
    gReviewOpenMode = mode;
    gReviewFile = path;
    ShowReview();
    return true;
}

// Saves to a chosen file, then to the working view; a cancel or a failed write ends it.
void SaveAsAndWorkingView(const char* title) {
    std::string path;
    if (!ReviewLoaded() || !ChooseFile(title, kViewFilter, true, path) || !Save(path).ok) {
        return;
    }
    Save(WorkingView());
}

} // namespace

void SetReviewWindowShower(ReviewWindowShower shower) {
    gShower = shower;
}

void ShowReview() {
    if (gShower != nullptr) {
        gShower();
    }
}

namespace {

void (*&MergedExportCommand())() {
    static void (*command)() = nullptr;
    return command;
}

} // namespace

void SetMergedExportCommand(void (*command)()) {
    MergedExportCommand() = command;
}

namespace {

ReviewExportCommands& ExportCommands() {
    static ReviewExportCommands commands;
    return commands;
}

} // namespace

void SetReviewExportCommands(const ReviewExportCommands& commands) {
    ExportCommands() = commands;
}

const ReviewExportCommands& InstalledReviewExportCommands() {
    return ExportCommands();
}

namespace review_commands {

bool CloseOtherWindows() {
    // By name: unloading one window may unload others (a review window takes its dialogs with it).
    QStringList names;
    for (forms::Form* form : forms::LoadedForms()) {
        names << form->Name();
    }
    for (const QString& name : names) {
        forms::Form* form = forms::FindForm(name);
        if (name != QStringLiteral("frmVeltro") && form != nullptr) {
            form->Unload();
        }
    }
    // A configuration window refuses to close while the progress dialog is loaded, which may have closed
    // after it; one that stays still (its run is in progress) would show, and save, the configuration the
    // review reads into the settings object: the review does not open.
    bool stays = false;
    for (const char* name : {"config0", "config1"}) {
        if (forms::Form* form = forms::FindForm(QString::fromLatin1(name))) {
            stays = !form->Unload() || stays;
        }
    }
    if (stays) {
        forms::MsgBox(QString::fromLatin1(kRunInProgress));
    }
    return !stays;
}

void viewNew_Click() {
    std::string path;
    if (!ChooseFile("Select Linkage Report for Manual View", "(Linkage Report)|*.txt", false, path) ||
        !Readable(path, "linkage report")) {
        return;
    }
    if (!CloseOtherWindows()) {
        return;
    }
    gReviewOpenMode = 0;
    gReviewFile = path;
    // Let the closed windows go before the review window loads.
    forms::DoEvents();
    ShowReview();
}

void viewOpen_Click() {
    std::string path;
    if (!ChooseFile("Open Linkage View File", kViewFilter, false, path) || !Readable(path, "view file")) {
        return;
    }
    if (OpenReview(1, path)) {
        RememberView(path);
    }
}

void viewCompare_Click() {
    if (CloseOtherWindows() && AskForDoubleReview()) {
        ShowReview();
    }
}

void viewRestore_Click() {
    if (!Readable(text::ProgramFolderPath(ReviewState::kWorkingView), "view file")) {
        return;
    }
    if (!CloseOtherWindows()) {
        return;
    }
    // The review window finds the working view itself; gReviewFile keeps what it held.
    gReviewOpenMode = 2;
    ShowReview();
}

void viewSave_Click() {
    if (ReviewLoaded()) {
        Save(WorkingView());
    }
}

void viewSaveas_Click() {
    SaveAsAndWorkingView("Save View");
}

void subSaveView_Click() {
    if (!ReviewLoaded()) {
        return;
    }
    const std::string viewFile = TheReview().viewFile;
    if (viewFile.empty()) {
        viewSaveas_Click();
        return;
    }
    Save(viewFile);
    Save(WorkingView());
}

void viewclose_Click() {
    if (forms::Form* report = forms::FindForm(QStringLiteral("Report"))) {
        report->Unload();
    }
}

void view_Click(int n) {
    ReviewCommandHost* host = Host();
    if (host == nullptr || n < 1 || n > 4) {
        return;
    }
    const auto items = host->RecentViewItems();
    for (forms::Menu* item : items) {
        item->setChecked(false);
    }
    const std::string path = RecentItemPath(
        static_cast<std::int16_t>(n), items[static_cast<size_t>(n - 1)]->Caption().mid(3), ViewHistory());
    std::string tested = path;
    if (ResolveFilePath(tested) == 2) {
        forms::MsgBox(DisplayText(UnavailableRecentFileMessage(path, "view file")));
        RemoveHistoryEntry(static_cast<std::int16_t>(n), ViewHistory());
        host->RefreshRecentViews();
        return;
    }
    if (!CloseOtherWindows()) {
        return;
    }
    host->SaveViewItem().setEnabled(true);
    host->SaveViewAsItem().setEnabled(true);
    OpenReview(1, path);
    RememberView(path);
}

void exportExcel_Click() {
    // The grid's copy to a spreadsheet program has no counterpart here; the review exports cover it.
}

void menuMerge_Click() {
    if (MergedExportCommand() && ReviewLoaded()) {
        MergedExportCommand()();
    }
}

void mnuContents_Click() {
    if (ReviewCommandHost* host = Host()) {
        host->mnuContents_Click();
    }
}

void menuOptions_Click() {
    if (ReviewCommandHost* host = Host()) {
        host->menuOptions_Click();
    }
}

void mnuDisplayAll_Click() {
    if (!ReviewLoaded()) {
        return;
    }
    if (ReviewCommandHost* host = Host()) {
        host->DisplayOnlyItem().setEnabled(true);
        host->DisplayAllItem().setEnabled(false);
    }
    if (ReviewWindow* window = LoadedReviewWindow()) {
        window->displayAll();
    } else {
        TheReview().displayAll();
    }
}

void mnuDisplayOnly_Click() {
    if (!ReviewLoaded()) {
        return;
    }
    if (ReviewCommandHost* host = Host()) {
        host->DisplayOnlyItem().setEnabled(true);
        host->DisplayAllItem().setEnabled(true);
    }
    if (ReviewWindow* window = LoadedReviewWindow()) {
        window->displayPMatch();
    } else {
        TheReview().displayPMatch();
    }
}

void viewSum_Click() {
    ShowSummary();
}

void mnuColReorder_Click() {
    if (ReviewLoaded()) {
        forms::forms::get<dlgHide>().Show(forms::vbModal);
    }
}

void mnuFind_Click() {
    ShowFind();
}

void mnuSort_Click() {}

void mnusel_Click() {
    ShowAssignMatchStatus();
}

void menuClass_Click() {
    forms::forms::get<DlgClass>().Show(forms::vbModal);
}

void ViewCMD_Click(int index) {
    ReviewWindow* window = LoadedReviewWindow();
    switch (index) {
    case 0:
        viewNew_Click();
        break;
    case 1:
        mnuFind_Click();
        break;
    case 2:
        mnuDisplayOnly_Click();
        break;
    case 3:
        viewclose_Click();
        break;
    case 4:
        if (window != nullptr) {
            window->dataPairView_Click();
        }
        break;
    case 5:
        viewRestore_Click();
        break;
    case 6:
        viewSum_Click();
        break;
    case 7:
        mnuDisplayAll_Click();
        break;
    case 8:
        if (window != nullptr) {
            window->popmenuSort_Click();
        }
        break;
    default:
        break;
    }
}

void SaveSubview() {
    // A view holds its range already, so a sub-view is written as a view.
    SaveAsAndWorkingView("Save Subview");
}

} // namespace review_commands
} // namespace veltro
