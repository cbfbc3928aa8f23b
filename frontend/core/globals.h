#pragma once

#include <string>

// State the windows share for the whole process, beside the settings object (match_setting.h).
namespace veltro {

// The configuration file the main window last opened (from its open dialog or the recent list), or the
// command line of an unattended database run; the logon dialog hands it to the configuration window.
extern std::string gConfigFile;

} // namespace veltro
