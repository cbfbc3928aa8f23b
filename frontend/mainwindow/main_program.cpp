#include "frontend/mainwindow/main_program.h"

#include "frontend/core/config_file.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/globals.h"
#include "frontend/core/history.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/core/record_layout.h"
#include "frontend/core/text_helpers.h"
#include "frontend/mainwindow/config_window.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_splash.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/mainwindow/program_services.h"
#include "frontend/run/exit_status.h"
#include "platform/forms/display.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace veltro {

namespace {

std::string gHelpFile;
// The services RunProgram installed for a process started with a command line; nullptr elsewhere.
UnattendedServices* gUnattended = nullptr;
DisplayCheck gHasDisplay = forms::HasDisplay;

// Whether the configuration file `path` names has the database as File 1, read as the run will read it, but
// without a word: the run reads it again and says what is wrong with it.
bool NeedsLogon(const std::string& path) {
    struct Silent : Dialogs {
        MsgBoxResult MsgBox(const QString&, MsgBoxButtons, MsgBoxIcon, const QString&) override {
            return MsgBoxResult::OK;
        }
    } silent;
    Dialogs* before = SetDialogs(&silent);
    MatchSetting settings;
    const ConfigReadResult read = ReadConfigFile(path, settings);
    SetDialogs(before);
    return read.status == ConfigReadResult::Status::Read && settings.datatype() == 4;
}

void UseUnattendedServices(UnattendedServices* services) {
    forms::Seam<forms::MessageBoxService>::Set(services);
    forms::Seam<forms::FileDialogService>::Set(services);
}

// The database leg: the user types the password into the logon dialog, whose OK opens the configuration
// window; from there the user works in the windows like after an interactive start.
void LogOnUnattended(const std::string& configFile) {
    gConfigFile = configFile;
    // Someone is at the display now: the dialog's messages must reach them, not standard error.
    if (gUnattended) {
        UseUnattendedServices(nullptr);
    }
    // The logon shows alone; its OK shows the main window with the configuration window inside it.
    ShowLogonForOpenedConfiguration();
    const bool opened =
        forms::FindForm(QStringLiteral("config0")) || forms::FindForm(QStringLiteral("config1"));
    if (!opened) {
        // Cancel, the window frame, or a build without the window: nothing is left to do.
        if (gUnattended) {
            UseUnattendedServices(gUnattended);
        }
        EndUnattended({2, QStringLiteral("The database logon was cancelled.")});
    }
}

// The unattended run of the configuration file gCommandLine names.
void RunUnattended() {
    forms::forms::get<frmVeltro>().Hide();
    const ConfigReadResult read = ReadConfigFile(gCommandLine);
    ShowConfigurationFailure(read);
    // The recent list and the report's third line must name the file from wherever Veltro starts next: the
    // review finds the run's configuration by that line.
    const std::string configFile = WholePath(gCommandLine);
    AddHistoryEntry(configFile, text::ProgramFolder() + "\\veltro.his");
    if (read.status != ConfigReadResult::Status::Read) {
        // The reader said what is wrong; settings it could not read must not start a run.
        EndUnattended({2, QString()});
        return;
    }
    const MatchSetting& s = *gMatchSetting;
    if (s.datatype() == 4) {
        if (!gHasDisplay()) {
            const QString unopened = forms::UnopenedDisplay();
            const QString why =
                unopened.isEmpty()
                    ? QStringLiteral("start Veltro on a display.")
                    : QStringLiteral("Veltro could not open a display for it (%1).").arg(unopened);
            EndUnattended(
                {2, QStringLiteral("A configuration whose File 1 is a database needs the logon dialog; ") +
                        why});
            return;
        }
        LogOnUnattended(configFile);
        return;
    }
    const ConfigKind kind = s.deduplicating() == vb::kTrue ? ConfigKind::Deduplication : ConfigKind::Linkage;
    ConfigWindow* w = LoadConfigWindow(kind);
    if (!w) {
        // The message seam said which window is missing.
        EndUnattended({2, QString()});
        return;
    }
    w->ShowConfigFile(configFile);
    if (kind == ConfigKind::Deduplication) {
        w->DataFileLabel()->setCaption(QStringLiteral("Data File"));
        w->ShowFile1();
    } else {
        dynamic_cast<forms::Form&>(*w).setCaption(w->ConfigFileBox().Text());
    }
    // The window's Run saves the window before its hand-over: it applies it, which rebuilds the item rows
    // from the lists and the data-item table (an item's role among them), and takes the report box. Done here
    // too, without the save, the hand-over reads what it reads there, and a configuration gives one report
    // from both starts.
    w->apply();
    w->takeReportName();
    w->SendSettingsToEngine();
    // A run ends the program; coming back here means the checks refused it.
    EndUnattended({2, w->StatusBox().Text()});
}

} // namespace

std::string CommandLineOf(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

const std::string& ApplicationHelpFile() {
    return gHelpFile;
}

void InitGlobals() {
    gMatchSetting = std::make_shared<MatchSetting>();
    gOptions = Goptions();
    gDefaultOptions = Goptions();
    SetDefaultOptions(gDefaultOptions);
    gNAACCR = std::make_shared<NAACCR>();
    gNAACCRRecordLayout = std::make_shared<NAACCRRecordLayout>();
    if (forms::GetSystemMetrics(16) < 1020) {
        forms::forms::get<frmVeltro>().setWindowState(forms::vbMaximized);
    }
    try {
        ReadOptionsFile(text::ProgramFolder() + "\\options.ini");
        forms::forms::get<frmVeltro>().mnuTabard.setVisible(gMatchSetting->TabardUser() == 1);
    } catch (const std::exception&) {
        // The options read so far stay; start-up goes on.
    }
}

void Main(const std::string& commandLine) {
    gCommandLine = commandLine;
    gHelpFile = text::ProgramFolderPath("\\veltrohtmlhelp.chm");
    InitGlobals();
    if (gCommandLine.empty()) {
        forms::forms::get<frmVeltro>().Show();
        forms::forms::get<frmSplash>().Show();
        return;
    }
    // An unattended run keeps the main window hidden: shown and hidden at once, a window manager could
    // still flash it on the screen.
    RunUnattended();
}

void SetDisplayCheck(DisplayCheck check) {
    gHasDisplay = check ? check : forms::HasDisplay;
}

void ChooseDisplay(const std::string& commandLine) {
    if (commandLine.empty() || NeedsLogon(commandLine)) {
        forms::TryDisplay();
    } else {
        forms::UseNoDisplay();
    }
}

bool DisplayOpened(const std::string& commandLine) {
    if (forms::DisplayReady() || !commandLine.empty()) {
        return true;
    }
    const QString unopened = forms::UnopenedDisplay();
    if (unopened.isEmpty()) {
        std::fprintf(stderr, "Veltro needs a display for its windows; give a configuration file to run it "
                             "unattended.\n");
    } else {
        std::fprintf(stderr,
                     "Veltro could not open a display for its windows (%s); give a configuration file to "
                     "run it unattended.\n",
                     qPrintable(unopened));
    }
    return false;
}

int RunProgram(const std::string& commandLine) {
    static FormsDialogs dialogs;
    SetDialogs(&dialogs);
    forms::SetAppTitle(QStringLiteral("Veltro"));
    static UnattendedServices unattended;
    if (!commandLine.empty()) {
        gUnattended = &unattended;
        UseUnattendedServices(gUnattended);
    }
    Main(commandLine);
    const int status = QApplication::exec();
    forms::DestroyAllForms();
    return status;
}

} // namespace veltro
