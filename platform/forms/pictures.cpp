#include "platform/forms/pictures.h"

#include <QHash>

namespace veltro::forms {

namespace {
QHash<QString, QPixmap>& pictures() {
    static QHash<QString, QPixmap> p;
    return p;
}
} // namespace

void RegisterPicture(const QString& name, const QPixmap& picture) {
    pictures().insert(name, picture);
}
QPixmap LoadPicture(const QString& name) {
    return pictures().value(name);
}
bool HasPicture(const QString& name) {
    return pictures().contains(name);
}

} // namespace veltro::forms
