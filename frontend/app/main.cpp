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

int main(int argc, char** argv) {
    if (!veltro::PrepareDisplay(argc)) {
        return 2;
    }
    QApplication app(argc, argv);
    if (!veltro::DisplayOpened(argc)) {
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
    return veltro::RunProgram();
}
