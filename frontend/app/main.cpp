// Veltro: creates the application and hands over to the program's start.
#include "frontend/configuration/config0.h"
#include "frontend/configuration/config1.h"
#include "frontend/mainwindow/main_program.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (!veltro::PrepareDisplay(argc)) {
        return 2;
    }
    QApplication app(argc, argv);
    veltro::RegisterLinkageWindow();
    veltro::RegisterDeduplicationWindow();
    return veltro::RunProgram();
}
