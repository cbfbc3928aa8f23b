#pragma once

#include "frontend/import/import_target.h"
#include "platform/forms/pictures.h"
#include "platform/text/line_reader.h"
#include "platform/text/vb_values.h"

#include <QPixmap>
#include <QString>

#include <string>
#include <string_view>

namespace veltro::forms {
class FlexGrid;
class TextBox;
} // namespace veltro::forms

// What the delimited and the fixed-width import dialogs share: the settings they fill, the configuration
// window they came from and go back to, help, and their button pictures.
namespace veltro {

class MatchSetting;

// Which file a dialog describes: File 1 (or the deduplicated file) or File 2 of a linkage.
enum class ImportRole { File1, File2 };

// The current settings object (made when the program has none yet).
MatchSetting& ImportSettings();
// The data file (bytes) the configuration window holds for the file: the deduplication window's box while
// deduplicating, else the linkage window's box of the role. Empty when that window is not loaded.
std::string DataFileOfConfigurationWindow(ImportRole role);
// Calls apply on the first loaded configuration window, if any.
void ApplyConfigurationWindow();
// After OK has written the settings: shows the configuration window again with the file's path in its box
// (File 1: the deduplication window while deduplicating, else the linkage window; File 2: the linkage
// window). Nothing happens when that window is not loaded.
void ReturnToConfigurationWindow(ImportRole role);
// Opens the user's guide at a help context.
void ShowUsersGuide(long context);
// Pictures of the file-choice and help buttons.
QPixmap OpenFilePicture();
QPixmap HelpPicture();
// The picture scaled down to fit its button.
using forms::FitToButton;
// A grid column's width: `least`, or more where `text` in the grid's font would not show whole, but no wider
// than the grid shows.
double WidthToShow(const forms::FlexGrid& grid, double least, const QString& text);
// Widens the column where its cell's `text` would not show whole, as WidthToShow.
void WidenToShow(forms::FlexGrid& grid, int col, const QString& text);

// At OK, before anything is written: when the configuration file could not keep the path `box` holds as
// [section] key, says so (`subject` names the path, `boxName` the box), gives the box the keyboard and
// returns true.
bool RefuseUnstoredPath(forms::TextBox& box, std::string_view section, std::string_view key,
                        std::string_view subject, const QString& boxName);

// Opens the data file a preview shows (the path its box stands for) for reading a few lines. A line longer
// than kLongestCheckedLine stops ReadLine (TooLong), so that a file without line ends is not read whole.
// Throws VbError(kFileNotFound) when the file cannot be opened.
void OpenPreviewFile(text::LineReader& in, const std::string& path);
// The error of a preview that stopped at such a line: the file's name and why it is not shown.
vb::VbError PreviewLineTooLong(const std::string& path);

} // namespace veltro
