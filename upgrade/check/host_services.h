#pragma once

// What a host that stands in for the desktop may put in place of the machine's own answers: the connection
// state and the message boxes. Test hosts use it: their servers live on the loopback interface, and nobody
// is there to close a box.

#include "platform/com/com.h"

namespace veltro::forms {
class MessageBoxService;
}

struct QvUpgradeHostServices {
    bool (*isConnected)() = nullptr;                        // nullptr: the network interfaces decide
    veltro::forms::MessageBoxService* messageBox = nullptr; // nullptr: the desktop's box, or standard error
};

// Installs `services` (copied; the message box service is not owned and must outlive its use). nullptr
// puts the defaults back. Call it on the thread that uses the library.
VELTRO_COM_EXPORT void qvUpgradeSetHostServices(const QvUpgradeHostServices* services);
using QvUpgradeSetHostServicesFn = void (*)(const QvUpgradeHostServices*);
