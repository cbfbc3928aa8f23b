// qvSetup: applies an unpacked upgrade from the folder it runs in. It reads no command line.
#include "platform/forms/form.h"
#include "upgrade/setup/mod_main.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Without a display the message goes to standard error.
    std::unique_ptr<QApplication> app;
    if (HasDisplay()) {
        app = std::make_unique<QApplication>(argc, argv);
    }
    const int status = qvsetup::Main();
    veltro::forms::DestroyAllForms();
    return status;
}
