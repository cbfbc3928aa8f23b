#include "frontend/import/import_common.h"

#include "frontend/core/match_setting.h"
#include "platform/forms/controls.h"
#include "platform/forms/services.h"
#include "platform/forms/units.h"
#include "platform/forms/vb_constants.h"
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

QString DataFileOfConfigurationWindow(ImportRole role) {
    using Box = ImportTarget::DataFileBox;
    ImportTarget* window = nullptr;
    Box box = Box::File1;
    if (ImportSettings().deduplicating()) {
        window = ConfigurationWindow(QStringLiteral("config1"));
    } else {
        window = ConfigurationWindow(QStringLiteral("config0"));
        box = role == ImportRole::File1 ? Box::File1 : Box::File2;
    }
    return window ? window->dataFileBoxText(box) : QString();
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
            window->reshowWithDataFile(Box::File2, QString::fromStdString(s.DataSource0()));
        return;
    }
    const QString name = s.deduplicating() ? QStringLiteral("config1") : QStringLiteral("config0");
    if (ImportTarget* window = ConfigurationWindow(name))
        window->reshowWithDataFile(Box::File1, QString::fromStdString(s.DataSource()));
}

void ShowUsersGuide(long context) {
    forms::HtmlHelp(QString::fromStdString(text::ReadablePath("\\Veltro_Users_Guide.chm")),
                    forms::HH_HELP_CONTEXT, context);
}

QPixmap OpenFilePicture() {
    return QApplication::style()->standardPixmap(QStyle::SP_DirOpenIcon);
}

QPixmap HelpPicture() {
    return QApplication::style()->standardPixmap(QStyle::SP_MessageBoxQuestion);
}

QPixmap FitToButton(const QPixmap& picture, const forms::CommandButton& button) {
    // Three pixels each side for the button's frame.
    const QSize room(std::max(1, forms::TwipsToPixelsX(button.Width()) - 6),
                     std::max(1, forms::TwipsToPixelsY(button.Height()) - 6));
    if (picture.width() <= room.width() && picture.height() <= room.height()) {
        return picture;
    }
    return picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::string Bytes(const QString& text) {
    return text.toStdString();
}

} // namespace veltro
