#pragma once

class QMainWindow;

namespace veltro::forms {

// Lets the keyboard into the menu bar of `window`, as on the forms' platform: F10, or Alt pressed and
// released alone, highlights its first menu; Left and Right move along the bar, Down, Up or Enter opens a
// menu, Enter chooses an entry, Escape closes a menu and then leaves the bar. A key pressed with Alt down, or
// a click while it is, does not enter it. Leaving the bar (Escape, a click elsewhere, another window) gives
// the keyboard back to the control that had it, which neither loses nor gets the focus meanwhile. It does
// nothing while the bar shows no menu. Once a window; the window owns what it adds.
void AddMenuBarKeys(QMainWindow& window);

} // namespace veltro::forms
