/*
 * Keeps named pixmaps in one table for the whole process and shrinks a picture to the room inside
 * a button.
 */
#include "platform/forms/pictures.h"

#include "platform/forms/controls.h"
#include "platform/forms/units.h"

#include <QHash>

#include <algorithm>

namespace veltro::forms {

namespace {
// Built on first use, so a registration made during static initialisation finds the table ready.
QHash<QString, QPixmap>& pictures() {
    static QHash<QString, QPixmap> p;
    return p;
}
} // namespace

void RegisterPicture(const QString& name, const QPixmap& picture) {
    // A name registered again replaces its earlier picture.
    pictures().insert(name, picture);
}
QPixmap LoadPicture(const QString& name) {
    return pictures().value(name);
}
bool HasPicture(const QString& name) {
    return pictures().contains(name);
}

QPixmap FitToButton(const QPixmap& picture, const CommandButton& button) {
    // Three pixels each side for the button's frame.
    const QSize room(std::max(1, TwipsToPixelsX(button.Width()) - 6),
                     std::max(1, TwipsToPixelsY(button.Height()) - 6));
    // Pictures are never enlarged. In a room of 26 by 26, a 52 by 26 picture becomes 26 by 13.
    if (picture.width() <= room.width() && picture.height() <= room.height()) {
        return picture;
    }
    return picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace veltro::forms
