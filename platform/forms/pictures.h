#pragma once

#include <QPixmap>
#include <QString>

namespace veltro::forms {

// The pictures windows use by name (check marks, sort arrows, status pictures, toolbar buttons): the
// project draws them and registers them here once; controls and grids look them up.
void RegisterPicture(const QString& name, const QPixmap& picture);
// The registered picture, or a null pixmap for a name never registered (LoadPicture("") clears a picture).
QPixmap LoadPicture(const QString& name);
bool HasPicture(const QString& name);

} // namespace veltro::forms
