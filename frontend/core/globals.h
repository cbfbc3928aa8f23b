#pragma once

#include <cstdint>
#include <string>

// The state the windows share for the life of the process, beside the settings object (match_setting.h),
// the options (options.h), the record layouts (record_layout.h), the data-item table (data_items.h) and the
// layout scale factors. Paths are bytes, as the file system and the configuration files hold them.
namespace veltro {

// The whole command line, the arguments joined by one blank, as given (nothing unquoted). Not empty means
// the process runs unattended: every run it starts runs hidden and ends the program. Set once at start-up.
extern std::string gCommandLine;
// The configuration file the main window last opened, or the command line of an unattended database run;
// the database logon dialog puts it into the configuration window.
extern std::string gConfigFile;
// How the review window opens: 0 a linkage report, 1 a view file, 2 the working view, 3 a double review.
extern std::int16_t gReviewOpenMode;
// The report or view file the review window opens, and the second view file of a double review.
extern std::string gReviewFile;
extern std::string gReviewFile2;
// 1 while a double review is shown, else 0.
extern std::int16_t gDoubleReview;
// True (-1) after the view comparison dialog was cancelled, false (0) after its OK.
extern std::int16_t gCompareCancelled;

// True when the process runs unattended (gCommandLine is not empty).
inline bool Unattended() {
    return !gCommandLine.empty();
}

} // namespace veltro
