/*
 * Carries file paths between the boxes of a configuration window and the settings. The report box
 * is cleaned of surrounding quotes before its bytes are stored, while File 1's box keeps the
 * source it stands for beside the text it shows.
 */
#include "frontend/configuration/file_boxes.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/core/typed_text.h"
#include "platform/forms/forms.h"
#include "platform/text/writable_path.h"

#include <utility>

namespace veltro {

void TakeReportBox(MatchSetting& settings, forms::TextBox& box, bool askWhenEmpty) {
    const QString shown = box.Text();
    const QString path = WithoutQuotesAround(shown);
    if (path.isEmpty() && !askWhenEmpty) {
        return;
    }
    if (settings.reportName().empty() && path.isEmpty()) {
        forms::MsgBox(QStringLiteral("Please provide the report file name"), forms::vbOKOnly,
                      QString::fromLatin1(kAppTitle));
        return;
    }
    // The box is corrected first because the settings take their bytes from it below.
    if (path != shown) {
        box.setText(path);
    }
    // A path left as the box was filled keeps its bytes.
    settings.reportName(box.Bytes());
}

void ImportIntoBox(forms::Form& window, forms::Form& dialog, const std::function<void()>& showSettingsFile) {
    dialog.Show(forms::vbModal);
    // A window that was unloaded while the dialog was open is not touched again.
    if (window.IsLoaded()) {
        showSettingsFile();
    }
}

QString DataFileDialogFolder(const std::string& dataFile) {
    return DisplayText(dataFile.empty() ? text::ProgramFolderPath("\\Data\\")
                                        : text::WritablePath(FolderOfPath(dataFile)));
}

void File1Box::Show(ShownDataSource shown) {
    // `shown` is moved from here on, so the text comes from the stored copy.
    shown_ = std::move(shown);
    box_.setText(shown_.Text());
}

} // namespace veltro
