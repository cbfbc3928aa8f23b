// qvSetup: applies an unpacked upgrade from the folder it runs in. It reads no command line.
#include "platform/forms/display.h"
#include "platform/forms/form.h"
#include "upgrade/setup/mod_main.h"

#include <QApplication>

#include <memory>

int main(int /*argc*/, char** argv) {
    // The upgrade is applied before any display is touched: one that is gone or frozen changes nothing of it.
    const qvsetup::Outcome outcome = qvsetup::Apply();
    // Its message goes to the screen where a display opens, else to standard output.
    int programNameOnly = 1;
    std::unique_ptr<QApplication> app;
    if (veltro::forms::TryDisplay()) {
        app = std::make_unique<QApplication>(programNameOnly, argv);
        if (!veltro::forms::DisplayReady() || !veltro::forms::HasDisplay()) {
            app.reset();
        }
    }
    const int status = qvsetup::Report(outcome);
    veltro::forms::DestroyAllForms();
    return status;
}
