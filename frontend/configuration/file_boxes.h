#pragma once

#include "frontend/import/import_target.h"

#include <QString>

#include <string>

namespace veltro {

class MatchSetting;
namespace forms {
class Form;
class TextBox;
} // namespace forms

// Save's report name, from the window's report box, as the report button would set it: the path the box
// shows is the report the run writes. A path typed or pasted with blanks or double quotes around it (as
// file managers copy paths) is taken, and shown in the box, without them. When neither the box nor the
// settings hold a name, says "Please provide the report file name" and changes nothing; the configuration
// is saved all the same. Unless `askWhenEmpty`, an empty box changes nothing and says nothing.
void TakeReportBox(MatchSetting& settings, forms::TextBox& box, bool askWhenEmpty = true);

// Shows the import `dialog` modally for the data file just chosen into `window`'s data-file `box` (`which`
// of them). Its OK rebuilds the window from the settings. Cancelled, the window stays, and the box shows
// again the file the settings hold for it: a file that was never described is no data file of the run.
void ImportIntoBox(forms::Form& window, forms::Form& dialog, forms::TextBox& box,
                   ImportTarget::DataFileBox which);

// The data file or data source that File 1's box holds: gMatchSetting's own data source when the box shows
// it masked, else the box's text.
std::string File1OfBox(const forms::TextBox& box);

} // namespace veltro
