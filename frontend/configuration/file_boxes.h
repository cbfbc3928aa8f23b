#pragma once

#include "frontend/core/shown_data_source.h"
#include "platform/forms/controls.h"

#include <QString>

#include <functional>
#include <string>

namespace veltro {

class MatchSetting;
namespace forms {
class Form;
} // namespace forms

// Save's report name, from the window's report box, as the report button would set it: the path the box
// shows is the report the run writes. A path typed or pasted with blanks or double quotes around it (as
// file managers copy paths) is taken, and shown in the box, without them. When neither the box nor the
// settings hold a name, says "Please provide the report file name" and changes nothing; the configuration
// is saved all the same. Unless `askWhenEmpty`, an empty box changes nothing and says nothing.
void TakeReportBox(MatchSetting& settings, forms::TextBox& box, bool askWhenEmpty = true);

// Shows the import `dialog` modally for the data file just chosen into one of `window`'s data-file boxes.
// Its OK rebuilds the window from the settings. Cancelled, the window stays, and `showSettingsFile` shows
// again in the box the file the settings hold for it: a file that was never described is no data file of
// the run.
void ImportIntoBox(forms::Form& window, forms::Form& dialog, const std::function<void()>& showSettingsFile);

// The folder in which Open Data File's dialog starts for a box that holds `dataFile` (what the box stands
// for, not the text it shows): the file's folder, else the program's Data folder.
QString DataFileDialogFolder(const std::string& dataFile);

// File 1's box of a configuration window (read-only: only code writes it), and what it stands for.
class File1Box {
public:
    explicit File1Box(forms::TextBox& box) : box_(box) {}
    // Shows `shown` in the box, which stands for its data file or data source until it is shown another.
    void Show(ShownDataSource shown);
    // The data file or data source the box holds: the one it was shown while it shows that, else the text
    // code has put there since.
    std::string DataSource() const { return shown_.Of(box_.Text()); }

private:
    forms::TextBox& box_;
    ShownDataSource shown_;
};

} // namespace veltro
