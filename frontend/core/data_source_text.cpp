#include "frontend/core/data_source_text.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/match_setting.h"
#include "platform/text/secret_text.h"

namespace veltro {

QString DataSourceText(std::string_view dataSource, std::string_view password) {
    return DisplayText(text::WithoutPassword(dataSource, password));
}

QString DataFile1Text(const MatchSetting& settings) {
    return settings.datatype() == 4 ? DataSourceText(settings.DataSource(), settings.Password())
                                    : DisplayText(settings.DataSource());
}

std::string DataSourceOfBox(const QString& shown, const std::string& stored, std::string_view password) {
    // Only a masked box stands for the stored text: any other is taken as typed, with its conversion.
    const QString masked = DataSourceText(stored, password);
    if (shown == masked && masked != DisplayText(stored)) {
        return stored;
    }
    return shown.toUtf8().toStdString();
}

} // namespace veltro
