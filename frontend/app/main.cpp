// Veltro: creates the application and hands over to the program's start.
#include "frontend/automation/automation.h"
#include "frontend/configuration/config0.h"
#include "frontend/configuration/config1.h"
#include "frontend/export/export_dispatch.h"
#include "frontend/mainwindow/main_program.h"
#include "frontend/review/report.h"
#include "frontend/review/review_commands.h"
#include "frontend/review/review_opening.h"
#include "frontend/run/review_window.h"

#include <QApplication>

#include <string>

int main(int argc, char** argv) {
    // The command line is the configuration file's path, whole and as the bytes it came as: Qt is given
    // none of it.
    const std::string commandLine = veltro::CommandLineOf(argc, argv);
    veltro::ChooseDisplay(commandLine);
    int programNameOnly = 1;
    QApplication app(programNameOnly, argv);
    if (!veltro::DisplayOpened(commandLine)) {
        return 2;
    }
    veltro::RegisterLinkageWindow();
    veltro::RegisterDeduplicationWindow();
    // The review window, reached from the progress dialog and from the main window's view commands.
    veltro::SetReviewWindowGetter(
        []() -> veltro::forms::Form& { return veltro::forms::forms::get<veltro::Report>(); });
    veltro::SetReviewWindowShower([] { veltro::ShowReviewWindow(); });
    veltro::SetMergedExportCommand(veltro::exports::ShowMergedFileExport);
    veltro::SetReviewExportCommands({veltro::exports::CopyToExcelEntry, veltro::exports::ExportDelimitedEntry,
                                     veltro::exports::ExportFixedWidthEntry,
                                     veltro::exports::ExportNonMatchesEntry});
    // A test driving the windows hands over its script here; nothing happens otherwise.
    veltro::automation::StartIfRequested();
    return veltro::RunProgram(commandLine);
}
