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
// is named or nothing named answered (Qt then starts on the offscreen platform). The X display's try keeps
// its connection (see XDisplayProbe) until DisplayReady.
bool TryDisplay();

// Once the QApplication exists, after either of the two: gives QT_QPA_PLATFORM back as it was before
// (children of the program see what it saw), and returns whether Qt started on what was asked for. False
// after UseNoDisplay, when nothing was named, and where the offscreen platform took over from what was
// named: Qt's held messages are then dropped and UnopenedDisplay names it. Otherwise they are written as Qt
// would have written them. Where Qt is connected to the X display, the try's connection is closed: Qt's is
// the server's client now. Elsewhere it stays open until the process ends, so that the server, which the
// program did not use, is not left without its client (and reset or ended) while the program runs.
bool DisplayReady();

// What was named and could not be opened, as "DISPLAY=:1" (several joined by ", "), once DisplayReady gave
// false after TryDisplay; empty otherwise.
QString UnopenedDisplay();

// Whether the windows of this process can be seen: its QApplication's platform is not the offscreen or the
// minimal one.
bool HasDisplay();

// What trying an X display found: whether its server answered, and the connection the try made. An X server
// counts every open connection as a client, and when the last one closes it resets, or ends where it was
// started with -terminate: the try speaks as Xlib does, with the display's cookie, so that a server that asks
// for one takes it as a client too; the connection stays open as long as this lives, to be closed once
// another client (Qt's) holds the server.
class XDisplayProbe {
public:
    XDisplayProbe() = default;
    XDisplayProbe(bool answered, int connection) : answered_(answered), connection_(connection) {}
    ~XDisplayProbe();
    XDisplayProbe(XDisplayProbe&& other) noexcept;
    XDisplayProbe& operator=(XDisplayProbe&& other) noexcept;
    XDisplayProbe(const XDisplayProbe&) = delete;
    XDisplayProbe& operator=(const XDisplayProbe&) = delete;

    // Whether the server sent a whole connection setup reply (success, failure or authenticate) within the
    // bound, or closed the connection before sending anything (a forwarding that refuses a client without
    // the display's cookie: Qt's connection carries it).
    bool answered() const { return answered_; }

private:
    bool answered_ = false;
    int connection_ = -1;
};

// Tries the X display that `display` (a DISPLAY value: "[protocol/][host]:number[.screen]") names with a
// connection setup, bounded by `bound`: through its Unix socket (Linux's abstract one first) for a local
// display, falling back to TCP on localhost as Qt's connection does, through TCP for a display on a host.
// The setup carries the MIT-MAGIC-COOKIE-1 that the X authority file (XAUTHORITY, else ~/.Xauthority) holds
// for the address connected to and the display's number, as Xlib finds it; none where it holds none. The
// cookie is neither kept nor said anywhere.
XDisplayProbe TryXDisplay(const std::string& display, std::chrono::milliseconds bound);

// Whether the Wayland compositor at `socket` (a WAYLAND_DISPLAY value: a name in XDG_RUNTIME_DIR, or a
// whole path) answers a round trip within `bound`: the done event of a wl_display.sync's callback, whole.
bool WaylandDisplayAnswers(const std::string& socket, std::chrono::milliseconds bound);

} // namespace veltro::forms
