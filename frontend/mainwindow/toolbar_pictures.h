#pragma once

#include <QIcon>
#include <QString>

namespace veltro {

// The pictures of the main window's toolbar buttons, drawn here and registered with the forms layer
// under "toolbar.<name>" (help, save, newview, restoreview, find, sort, pairview, displayall,
// displayuncertain, summary, closeview). Registering again changes nothing.
void RegisterToolbarPictures();
// The program's window icon: two linked record cards.
QIcon VeltroIcon();

} // namespace veltro
