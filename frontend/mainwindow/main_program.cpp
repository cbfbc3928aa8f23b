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
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace veltro {

namespace {

std::string gHelpFile;
// The services RunProgram installed for a process started with a command line; nullptr elsewhere.
UnattendedServices* gUnattended = nullptr;

// The offscreen platform's notes about what it cannot do; an unattended run's standard error carries
// only what the run has to say.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && (message.startsWith(QStringLiteral("This plugin does not support")) ||
                                 message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR")))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

bool PlatformHasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}
DisplayCheck gHasDisplay = PlatformHasDisplay;

// What PrepareDisplay asked Qt for when a display or platform was named, until the QApplication exists.
struct DisplayRequest {
    // Whether the offscreen platform was put behind the ones Qt would have tried.
    bool fallback = false;
    // QT_QPA_PLATFORM as it was before (nullopt: not set); children of the program get it back.
    std::optional<std::string> platformBefore;
    // The variables that named what was asked for, "DISPLAY=:1".
    QString asked;
};
DisplayRequest gRequest;
// What could not be opened when the offscreen platform took over; empty otherwise.
QString gUnopened;

// Qt's messages while it tries the platforms: a display that cannot be reached is said in one line of ours.
std::mutex gHeldMutex;
std::vector<std::string> gHeld;

void PrintHeld() {
    for (const std::string& line : gHeld) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    gHeld.clear();
}

void HoldQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const std::lock_guard<std::mutex> lock(gHeldMutex);
    gHeld.push_back(qFormatLogMessage(type, context, message).toStdString());
    if (type == QtFatalMsg) {
        // Qt aborts after this: everything it said goes out first.
        PrintHeld();
    }
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The platforms named in a QT_QPA_PLATFORM list, without their options ("xcb:foo=bar").
QStringList PlatformNames(const QString& list) {
    QStringList names;
    for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        names << entry.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    return names;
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
    // The configuration window opens inside the main window, which shows first, as on an interactive start.
    forms::forms::get<frmVeltro>().Show();
    ShowLogonForOpenedConfiguration();
    const bool opened =
        forms::FindForm(QStringLiteral("config0")) || forms::FindForm(QStringLiteral("config1"));
    if (!opened) {
        // Cancel, the window frame, or a build without the window: nothing is left to do.
        if (gUnattended) {
            UseUnattendedServices(gUnattended);
        }
        EndUnattended({2, QStringLiteral("The database logon was cancelled.")});
        return;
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
            const QString why =
                gUnopened.isEmpty()
                    ? QStringLiteral("start Veltro on a display.")
                    : QStringLiteral("Veltro could not open a display for it (%1).").arg(gUnopened);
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
    w->ConfigFileBox().setText(DisplayText(configFile));
    if (kind == ConfigKind::Deduplication) {
        w->DataFileLabel()->setCaption(QStringLiteral("Data File"));
        w->ShowFile1();
    } else {
        dynamic_cast<forms::Form&>(*w).setCaption(w->ConfigFileBox().Text());
    }
    w->SendSettingsToEngine();
    // A run ends the program; coming back here means the checks refused it.
    EndUnattended({2, w->StatusBox().Text()});
}

} // namespace

std::string CommandLineOf(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' ')).toStdString();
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

void Main(const QStringList& arguments) {
    gCommandLine = CommandLineOf(arguments);
    gHelpFile = text::ProgramFolderPath("\\veltrohtmlhelp.chm");
    InitGlobals();
    forms::forms::get<frmVeltro>().Show();
    if (gCommandLine.empty()) {
        forms::forms::get<frmSplash>().Show();
        return;
    }
    RunUnattended();
}

void SetDisplayCheck(DisplayCheck check) {
    gHasDisplay = check ? check : PlatformHasDisplay;
}

bool PrepareDisplay(int argc) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) {
        // A display that is gone (a stale DISPLAY, a closed session) must not abort the program: Qt tries
        // each platform of the list in turn, so the offscreen one goes behind those it would try itself.
        // With no platform named, this Qt tries Wayland first when a Wayland session is named, then X.
        QString platforms;
        if (IsSet("QT_QPA_PLATFORM")) {
            gRequest.platformBefore = std::getenv("QT_QPA_PLATFORM");
            platforms = QString::fromLocal8Bit(*gRequest.platformBefore);
            gRequest.asked = QStringLiteral("QT_QPA_PLATFORM=") + platforms;
        } else {
            const bool wayland = IsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
            platforms = wayland ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
        }
        const QStringList names = PlatformNames(platforms);
        for (const auto& [platform, variable] :
             {std::pair{"wayland", "WAYLAND_DISPLAY"}, {"xcb", "DISPLAY"}}) {
            if (names.contains(QLatin1String(platform)) && IsSet(variable)) {
                gRequest.asked += (gRequest.asked.isEmpty() ? QString() : QStringLiteral(", ")) +
                                  QLatin1String(variable) + QLatin1Char('=') +
                                  QString::fromLocal8Bit(std::getenv(variable));
            }
        }
        if (!names.contains(QStringLiteral("offscreen"))) {
            gRequest.fallback = true;
            ::setenv("QT_QPA_PLATFORM", (platforms + QStringLiteral(";offscreen")).toLocal8Bit().constData(),
                     1);
            qInstallMessageHandler(HoldQtMessages);
        }
        return true;
    }
    if (argc > 1) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(QuietOffscreenNotes);
        return true;
    }
    std::fprintf(stderr, "Veltro needs a display for its windows; give a configuration file to run it "
                         "unattended.\n");
    return false;
}

bool DisplayOpened(int argc) {
    if (!gRequest.fallback) {
        return true;
    }
    if (gRequest.platformBefore) {
        ::setenv("QT_QPA_PLATFORM", gRequest.platformBefore->c_str(), 1);
    } else {
        ::unsetenv("QT_QPA_PLATFORM");
    }
    const bool opened = QGuiApplication::platformName() != QStringLiteral("offscreen");
    qInstallMessageHandler(opened ? nullptr : QuietOffscreenNotes);
    const std::lock_guard<std::mutex> lock(gHeldMutex);
    if (opened) {
        // The platform asked for started: what Qt said on the way is its own to say.
        PrintHeld();
        return true;
    }
    gHeld.clear();
    gUnopened = gRequest.asked;
    if (argc > 1) {
        return true;
    }
    std::fprintf(stderr,
                 "Veltro could not open a display for its windows (%s); give a configuration file to "
                 "run it unattended.\n",
                 qPrintable(gUnopened));
    return false;
}

int RunProgram() {
    static FormsDialogs dialogs;
    SetDialogs(&dialogs);
    forms::SetAppTitle(QStringLiteral("Veltro"));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    static UnattendedServices unattended;
    if (!arguments.isEmpty()) {
        gUnattended = &unattended;
        UseUnattendedServices(gUnattended);
    }
    Main(arguments);
    const int status = QApplication::exec();
    forms::DestroyAllForms();
    return status;
}

} // namespace veltro
