#pragma once

#include <QPixmap>
#include <QString>

namespace veltro::forms {

class CommandButton;

// The pictures windows use by name (check marks, sort arrows, status pictures, toolbar buttons): the
// project draws them and registers them here once; controls and grids look them up.
void RegisterPicture(const QString& name, const QPixmap& picture);
// The registered picture, or a null pixmap for a name never registered (LoadPicture("") clears a picture).
QPixmap LoadPicture(const QString& name);
bool HasPicture(const QString& name);
// The picture, scaled down where it would not lie inside the button's frame as the button is placed now
// (a help picture comes at a message box's size, larger than a help button): call it after Move.
QPixmap FitToButton(const QPixmap& picture, const CommandButton& button);

} // namespace veltro::forms
