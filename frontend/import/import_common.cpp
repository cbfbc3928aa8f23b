/*
 * Connects the import dialogs to the shared settings, the configuration window they serve, the
 * help file and the preview reader. ImportSettings makes the settings object on first use; its
 * deduplicating state, together with the role, decides between config0 and config1. A dialog takes
 * its data file from that window, and ReturnToConfigurationWindow later hands back the path held
 * in the settings, so these must be written first. The remaining functions size grid columns,
 * refuse paths the configuration file could not keep and open preview files.
 */
#include "frontend/import/import_common.h"

#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/core/unstored_values.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/services.h"
#include "platform/forms/vb_constants.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

#include <memory>

namespace veltro {

MatchSetting& ImportSettings() {
    if (!gMatchSetting)
        gMatchSetting = std::make_shared<MatchSetting>();
    return *gMatchSetting;
}

std::string DataFileOfConfigurationWindow(ImportRole role) {
    using Box = ImportTarget::DataFileBox;
    ImportTarget* window = nullptr;
    // While deduplicating, the role plays no part: this initial File1 stays, even for a File2
    // caller.
    Box box = Box::File1;
    if (ImportSettings().deduplicating()) {
        window = ConfigurationWindow(QStringLiteral("config1"));
    } else {
        window = ConfigurationWindow(QStringLiteral("config0"));
        box = role == ImportRole::File1 ? Box::File1 : Box::File2;
    }
    return window ? window->dataFileBoxBytes(box) : std::string();
}

void ApplyConfigurationWindow() {
    if (ImportTarget* window = FirstConfigurationWindow())
        window->apply();
}

void ReturnToConfigurationWindow(ImportRole role) {
    using Box = ImportTarget::DataFileBox;
    MatchSetting& s = ImportSettings();
    if (role == ImportRole::File2) {
        if (ImportTarget* window = ConfigurationWindow(QStringLiteral("config0")))
            window->reshowWithDataFile(Box::File2, s.DataSource0());
        // Leaves even when config0 is not loaded, so that File 2 never reaches the File 1 box
        // below.
        return;
    }
    const QString name = s.deduplicating() ? QStringLiteral("config1") : QStringLiteral("config0");
    if (ImportTarget* window = ConfigurationWindow(name))
        window->reshowWithDataFile(Box::File1, s.DataSource());
}

void ShowUsersGuide(long context) {
    forms::HtmlHelp(DisplayText(text::ReadablePath("\\Veltro_Users_Guide.chm")), forms::HH_HELP_CONTEXT,
                    context);
}

QPixmap OpenFilePicture() {
    return QApplication::style()->standardPixmap(QStyle::SP_DirOpenIcon);
}

QPixmap HelpPicture() {
    return QApplication::style()->standardPixmap(QStyle::SP_MessageBoxQuestion);
}

double WidthToShow(const forms::FlexGrid& grid, double least, const QString& text) {
    constexpr double kRoomBesideText = 150;
    // A column wider than the grid beside a vertical scroll bar could not be seen whole anyway.
    constexpr double kScrollBar = 400;
    // The max keeps the upper bound from falling below `least`, which std::clamp requires. With
    // least 1000 and a grid 5000 wide, the bound is 4600: text 1500 wide gives 1650, and text 6000
    // wide gives 4600. In a grid 1200 wide the bound is 1000, not 800.
    const double most = std::max(least, grid.Width() - kScrollBar);
    return std::clamp(grid.TextWidth(text) + kRoomBesideText, least, most);
}

void WidenToShow(forms::FlexGrid& grid, int col, const QString& text) {
    const double width = grid.ColWidth(col);
    // The present width serves as the least, so a column never shrinks, and calling this for one
    // cell after another leaves it fitted to the widest text, within the grid's limit.
    const double wanted = WidthToShow(grid, width, text);
    if (wanted > width)
        grid.setColWidth(col, wanted);
}

bool RefuseUnstoredPath(forms::TextBox& box, std::string_view section, std::string_view key,
                        std::string_view subject, const QString& boxName) {
    const std::string path = box.Bytes();
    RefusedValue refused;
    if (StoresConfigValue(section, key, path, &refused))
        return false;
    std::string where = "in the ";
    where += boxName.toStdString();
    where += " box";
    forms::MsgBox(QString::fromStdString(UnstoredValueText(subject, path, refused, where)),
                  forms::vbOKOnly | forms::vbExclamation);
    box.SetFocus();
    return true;
}

void OpenPreviewFile(text::LineReader& in, const std::string& path) {
    // Tested before the open, so that a path which is no regular file gets its own message and is
    // never opened for reading.
    if (IsStoredPathNotRegularFile(path))
        throw vb::VbError(vb::kPathFileAccessError, StoredPathNotRegularFileMessage(path));
    if (!in.Open(text::ReadablePath(path)))
        throw vb::VbError(vb::kFileNotFound);
    in.SetLongestLine(kLongestCheckedLine);
}

vb::VbError PreviewLineTooLong(const std::string& path) {
    return vb::VbError(vb::kOverflow, ShownDataFile(path) + " has a line longer than " +
                                          std::to_string(kLongestCheckedLine) +
                                          " bytes: it is not a data file that can be shown.");
}

} // namespace veltro
