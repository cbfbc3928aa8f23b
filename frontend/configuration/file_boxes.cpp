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
    const QString path = WithoutQuotesAround(box.Text());
    if (path.isEmpty() && !askWhenEmpty) {
        return;
    }
    if (settings.reportName().empty() && path.isEmpty()) {
        forms::MsgBox(QStringLiteral("Please provide the report file name"), forms::vbOKOnly,
                      QString::fromLatin1(kAppTitle));
        return;
    }
    if (path != box.Text()) {
        box.setText(path);
    }
    settings.reportName(path.toStdString());
}

void ImportIntoBox(forms::Form& window, forms::Form& dialog, const std::function<void()>& showSettingsFile) {
    dialog.Show(forms::vbModal);
    if (window.IsLoaded()) {
        showSettingsFile();
    }
}

QString DataFileDialogFolder(const std::string& dataFile) {
    return DisplayText(dataFile.empty() ? text::ProgramFolderPath("\\Data\\")
                                        : text::WritablePath(FolderOfPath(dataFile)));
}

void File1Box::Show(ShownDataSource shown) {
    shown_ = std::move(shown);
    box_.setText(shown_.Text());
}

} // namespace veltro
