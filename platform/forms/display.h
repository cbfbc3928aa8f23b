#pragma once

// Which display a program's windows go to, decided before its QApplication exists. Qt aborts where the
// display named is gone, and waits for ever in its connection to one that accepts it and never answers (a
// frozen X server or compositor); here every display named is tried first, with a bound on the wait, and Qt
// is given only what answered, with the offscreen platform behind it, so that it neither aborts nor hangs.

#include <QString>

#include <chrono>
#include <string>

namespace veltro::forms {

// How long a display may take to answer before it counts as one that cannot be opened.
inline constexpr std::chrono::milliseconds kDisplayAnswerBound{3000};

// Before the QApplication exists, one of these two, once.

// For a program that shows no window: Qt gets the offscreen platform whatever DISPLAY, WAYLAND_DISPLAY
// and QT_QPA_PLATFORM name, DISPLAY and WAYLAND_DISPLAY are removed from the process's environment so that
// nothing in it connects to a display, and Qt's notes on what the offscreen platform cannot do are dropped.
void UseNoDisplay();

// For a program whose windows go to what DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM name (without
// QT_QPA_PLATFORM: Wayland first in a Wayland session, then X, as this Qt would). Every X display and
// Wayland socket that the platforms named would use is tried; one that is not there or does not answer
// within kDisplayAnswerBound is not given to Qt. Unless the platforms named hold it, the offscreen platform
// goes behind what is left, so that Qt never aborts, and Qt's messages are held until DisplayReady. Returns
// whether a platform other than the offscreen or the minimal one is left for Qt to try: false where nothing
// is named or nothing named answered (Qt then starts on the offscreen platform).
bool TryDisplay();

// Once the QApplication exists, after either of the two: gives QT_QPA_PLATFORM back as it was before
// (children of the program see what it saw), and returns whether Qt started on what was asked for. False
// after UseNoDisplay, when nothing was named, and where the offscreen platform took over from what was
// named: Qt's held messages are then dropped and UnopenedDisplay names it. Otherwise they are written as Qt
// would have written them.
bool DisplayReady();

// What was named and could not be opened, as "DISPLAY=:1" (several joined by ", "), once DisplayReady gave
// false after TryDisplay; empty otherwise.
QString UnopenedDisplay();

// Whether the windows of this process can be seen: its QApplication's platform is not the offscreen or the
// minimal one.
bool HasDisplay();

// Whether the X server that `display` (a DISPLAY value: "[protocol/][host]:number[.screen]") names answers
// a connection setup within `bound`: through its Unix socket (Linux's abstract one first) for a local
// display, falling back to TCP on localhost as Qt's connection does, through TCP for a display on a host.
bool XDisplayAnswers(const std::string& display, std::chrono::milliseconds bound);

// Whether the Wayland compositor at `socket` (a WAYLAND_DISPLAY value: a name in XDG_RUNTIME_DIR, or a
// whole path) answers a round trip within `bound`.
bool WaylandDisplayAnswers(const std::string& socket, std::chrono::milliseconds bound);

} // namespace veltro::forms
