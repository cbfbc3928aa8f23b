#include "platform/forms/display.h"

#include <QGuiApplication>
#include <QStringList>

#include <X11/X.h>
#include <X11/Xauth.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace veltro::forms {

namespace {

using Clock = std::chrono::steady_clock;
using Request = std::vector<unsigned char>;
// The first request of a connection to the address `peer`, which may depend on it (an X client's cookie is
// the one for that address).
using Speech = std::function<Request(const sockaddr* peer)>;

// ---- Trying a display: connect, send the first request, read the server's whole answer to it ----

// A socket, closed at the end of its scope unless it was handed on.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            Socket gone(std::exchange(fd_, std::exchange(other.fd_, -1)));
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` is ready for `events` or the deadline passes; whether it is ready.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (n > 0) {
            return true;
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

// What the bytes a server sent so far make of its answer to the first request.
enum class Verdict { Whole, Partial, NoAnswer };
// `closed`: the server closed the connection after these bytes.
using Judge = Verdict (*)(const std::vector<unsigned char>& received, bool closed);

// The most a server's answer may take: the longest X setup reply (an 8-byte header and 65,535 4-byte units).
constexpr size_t kLongestAnswer = 8 + 4 * 0xFFFF;

// NotThere: nobody listens at the address, as where a display is gone; the next address may be tried.
// Silent: no whole answer came within the bound (nothing, part of one, or bytes that are none).
enum class Tried { Answered, NotThere, Silent };

struct Attempt {
    Tried tried = Tried::NotThere;
    // The connection made, still open; none where nothing listened at the address.
    Socket connection;
};

// Reads what the server sends on `fd` until `judge` finds the answer whole, or none, or the deadline passes.
Tried AwaitAnswer(int fd, Judge judge, Clock::time_point deadline) {
    std::vector<unsigned char> received;
    for (;;) {
        if (!WaitFor(fd, POLLIN, deadline)) {
            return Tried::Silent;
        }
        unsigned char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // A server that closes with the request unread resets the connection rather than ending it.
        const bool closed = n == 0 || (n < 0 && errno == ECONNRESET);
        if (n < 0 && !closed) {
            return Tried::Silent;
        }
        if (n > 0) {
            received.insert(received.end(), buffer, buffer + n);
        }
        const Verdict verdict =
            received.size() > kLongestAnswer ? Verdict::NoAnswer : judge(received, closed);
        if (verdict == Verdict::Whole) {
            return Tried::Answered;
        }
        if (verdict == Verdict::NoAnswer || closed) {
            return Tried::Silent;
        }
    }
}

// Connects a non-blocking socket to `address`, sends what `speech` says there and reads the answer, until
// the deadline. The request is wiped once sent: it may hold a cookie.
Attempt TryAddress(const sockaddr* address, socklen_t length, const Speech& speech, Judge judge,
                   Clock::time_point deadline) {
    Attempt attempt{Tried::Silent,
                    Socket(::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))};
    const int fd = attempt.connection.fd();
    if (fd < 0) {
        return attempt;
    }
    if (::connect(fd, address, length) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED) {
            return {Tried::NotThere, Socket()};
        }
        // A Unix socket whose queue is full (EAGAIN) belongs to a server that takes no connection.
        if (errno != EINPROGRESS || !WaitFor(fd, POLLOUT, deadline)) {
            return attempt;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            return error == ECONNREFUSED ? Attempt{Tried::NotThere, Socket()} : std::move(attempt);
        }
    }
    Request request = speech(address);
    const ssize_t sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    ::explicit_bzero(request.data(), request.size());
    if (sent != static_cast<ssize_t>(request.size())) {
        return attempt;
    }
    attempt.tried = AwaitAnswer(fd, judge, deadline);
    return attempt;
}

// The Unix socket at `path`; with `abstract`, the one of that name in Linux's abstract namespace.
Attempt TryUnixSocket(const std::string& path, bool abstract, const Speech& speech, Judge judge,
                      Clock::time_point deadline) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const size_t at = abstract ? 1 : 0;
    if (path.empty() || at + path.size() >= sizeof a.sun_path) {
        return {};
    }
    std::memcpy(a.sun_path + at, path.data(), path.size());
    // An abstract name is as long as it is; a path ends at its NUL.
    const size_t length = offsetof(sockaddr_un, sun_path) + at + path.size() + (abstract ? 0 : 1);
    return TryAddress(reinterpret_cast<const sockaddr*>(&a), static_cast<socklen_t>(length), speech, judge,
                      deadline);
}

// Host `host` (localhost when empty, an IPv6 address possibly in brackets) at `port`: its addresses in turn,
// until one takes the connection.
Attempt TryTcp(std::string host, int port, int family, const Speech& speech, Judge judge,
               Clock::time_point deadline) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.empty() ? "localhost" : host.c_str(), std::to_string(port).c_str(), &hints,
                      &found) != 0) {
        return {};
    }
    Attempt attempt;
    for (const addrinfo* a = found; a && attempt.tried == Tried::NotThere; a = a->ai_next) {
        attempt = TryAddress(a->ai_addr, a->ai_addrlen, speech, judge, deadline);
    }
    ::freeaddrinfo(found);
    return attempt;
}

// ---- An X client's connection setup, with the display's cookie as Xlib sends it ----

// The one authorisation sent: the cookie that the server compares with its own.
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";

// An authority file's entry, its data wiped before it is freed.
struct DisposeAuth {
    void operator()(Xauth* auth) const {
        if (auth->data) {
            ::explicit_bzero(auth->data, auth->data_length);
        }
        XauDisposeAuth(auth);
    }
};
using AuthEntry = std::unique_ptr<Xauth, DisposeAuth>;

// The cookie that the authority file (XAUTHORITY, else ~/.Xauthority) holds for display `number` reached
// through a connection to `peer`, looked up as Xlib looks it up: a Unix socket or the loopback address
// stands for this host, by its name; any other address for itself. None where the file holds none.
AuthEntry DisplayCookie(const sockaddr* peer, const std::string& number) {
    unsigned family = FamilyLocal;
    const unsigned char* address = nullptr;
    size_t length = 0;
    if (peer->sa_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(peer)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&a)) {
            address = a.s6_addr + 12;
            length = 4;
        } else if (!IN6_IS_ADDR_LOOPBACK(&a)) {
            family = FamilyInternet6;
            address = a.s6_addr;
            length = sizeof a.s6_addr;
        }
    } else if (peer->sa_family == AF_INET) {
        address =
            reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(peer)->sin_addr);
        length = 4;
    } else if (peer->sa_family != AF_UNIX) {
        return nullptr;
    }
    if (length == 4) {
        in_addr_t ip = 0;
        std::memcpy(&ip, address, sizeof ip);
        if (ip != htonl(INADDR_LOOPBACK)) {
            family = FamilyInternet;
        }
    }
    char host[256] = {};
    if (family == FamilyLocal) {
        if (::gethostname(host, sizeof host - 1) != 0) {
            return nullptr;
        }
        address = reinterpret_cast<const unsigned char*>(host);
        length = std::strlen(host);
    }
    char* names[] = {const_cast<char*>(kCookieName)};
    const int nameLengths[] = {static_cast<int>(sizeof kCookieName - 1)};
    return AuthEntry(
        XauGetBestAuthByAddr(family, static_cast<unsigned>(length), reinterpret_cast<const char*>(address),
                             static_cast<unsigned>(number.size()), number.c_str(), 1, names, nameLengths));
}

// An X connection setup through a connection to `peer` for display `number`: little-endian, protocol 11.0,
// and the display's cookie where the authority file holds one (its name and data, each padded to 4 bytes),
// else no authorisation. Any server answers it, if only to refuse it.
Request XSetup(const sockaddr* peer, const std::string& number) {
    const AuthEntry auth = DisplayCookie(peer, number);
    const size_t nameLength = auth ? auth->name_length : 0;
    const size_t dataLength = auth ? auth->data_length : 0;
    const auto padded = [](size_t n) { return (n + 3) / 4 * 4; };
    // Sized once: the cookie is never left behind in memory a growing vector gave back.
    Request request(12 + padded(nameLength) + padded(dataLength), 0);
    request[0] = 'l';
    request[2] = 11;
    request[6] = static_cast<unsigned char>(nameLength & 0xFF);
    request[7] = static_cast<unsigned char>(nameLength >> 8);
    request[8] = static_cast<unsigned char>(dataLength & 0xFF);
    request[9] = static_cast<unsigned char>(dataLength >> 8);
    if (auth) {
        std::memcpy(request.data() + 12, auth->name, nameLength);
        std::memcpy(request.data() + 12 + padded(nameLength), auth->data, dataLength);
    }
    return request;
}

// The server's setup reply: success (1), failure (0) or authenticate (2) in its first byte, and the length of
// what follows its 8-byte header in 4-byte units at bytes 6 and 7, in the byte order the setup asked for
// (little-endian). A connection closed before a byte came is a refusal too: a forwarding that wants the
// display's cookie closes it so.
Verdict JudgeXSetupReply(const std::vector<unsigned char>& received, bool closed) {
    if (received.empty()) {
        return closed ? Verdict::Whole : Verdict::Partial;
    }
    if (received[0] > 2) {
        return Verdict::NoAnswer;
    }
    if (received.size() >= 8 &&
        received.size() >= 8 + 4 * static_cast<size_t>(received[6] | received[7] << 8)) {
        return Verdict::Whole;
    }
    return closed ? Verdict::NoAnswer : Verdict::Partial;
}

// A Wayland wl_display.sync (object 1, opcode 0, 12 bytes, new callback kSyncCallback), in the machine's byte
// order: the compositor answers with the callback's done event.
constexpr std::uint32_t kSyncCallback = 2;
Request WaylandSync() {
    const std::uint32_t words[] = {1, 12u << 16, kSyncCallback};
    Request bytes(sizeof words);
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

// The compositor's messages, each an object id and a word of its size (high 16 bits, header included) and
// opcode, in the machine's byte order; the answer is the callback's done event (opcode 0, one argument).
// Messages for other objects before it are passed over whole.
Verdict JudgeWaylandSyncDone(const std::vector<unsigned char>& received, bool closed) {
    size_t at = 0;
    while (received.size() - at >= 8) {
        std::uint32_t header[2];
        std::memcpy(header, received.data() + at, sizeof header);
        const size_t size = header[1] >> 16;
        if (size < 8 || size % 4 != 0) {
            return Verdict::NoAnswer;
        }
        if (received.size() - at < size) {
            break;
        }
        if (header[0] == kSyncCallback) {
            return (header[1] & 0xFFFF) == 0 && size == 12 ? Verdict::Whole : Verdict::NoAnswer;
        }
        at += size;
    }
    return closed ? Verdict::NoAnswer : Verdict::Partial;
}

// ---- What Qt is given ----

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The platforms of a QT_QPA_PLATFORM list, with their options ("xcb:foo=bar").
QStringList PlatformEntries(const QString& list) {
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}
QString PlatformName(const QString& entry) {
    return entry.section(QLatin1Char(':'), 0, 0).trimmed();
}
bool IsWindowless(const QString& platform) {
    return platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
}

// What the program asked Qt for, until DisplayReady.
enum class Asked { Nothing, NoDisplay, NothingNamed, Named };
struct DisplayRequest {
    Asked what = Asked::Nothing;
    // Whether the offscreen platform was put behind what was named.
    bool fallback = false;
    // Whether QT_QPA_PLATFORM was changed, and what it was before (nullopt: not set); children of the
    // program get it back.
    bool changed = false;
    std::optional<std::string> platformBefore;
    // The variables that named what was asked for, "DISPLAY=:1".
    QString named;
};
DisplayRequest gRequest;
// TryDisplay's try of the X display, its connection open until Qt's own is made.
XDisplayProbe gXProbe;
// What could not be opened when the offscreen platform took over; empty otherwise.
QString gUnopened;

// Qt's messages while it tries the platforms: a display that cannot be reached is said by the program.
std::mutex gHeldMutex;
std::vector<std::string> gHeld;

void PrintHeld() {
    for (const std::string& line : gHeld) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    gHeld.clear();
}

void HoldQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const std::lock_guard<std::mutex> lock(gHeldMutex);
    gHeld.push_back(qFormatLogMessage(type, context, message).toStdString());
    if (type == QtFatalMsg) {
        // Qt aborts after this: everything it said goes out first.
        PrintHeld();
    }
}

// The offscreen platform's notes on what it cannot do: the program's standard error carries only what the
// program has to say.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && (message.startsWith(QStringLiteral("This plugin does not support")) ||
                                 message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR")))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void GiveQt(const QString& platforms) {
    if (!gRequest.changed) {
        gRequest.changed = true;
        if (IsSet("QT_QPA_PLATFORM")) {
            gRequest.platformBefore = Variable("QT_QPA_PLATFORM");
        }
    }
    ::setenv("QT_QPA_PLATFORM", platforms.toLocal8Bit().constData(), 1);
}

} // namespace

XDisplayProbe::~XDisplayProbe() {
    const Socket closed(connection_);
}

XDisplayProbe::XDisplayProbe(XDisplayProbe&& other) noexcept
    : answered_(std::exchange(other.answered_, false)), connection_(std::exchange(other.connection_, -1)) {}

XDisplayProbe& XDisplayProbe::operator=(XDisplayProbe&& other) noexcept {
    if (this != &other) {
        const Socket closed(std::exchange(connection_, std::exchange(other.connection_, -1)));
        answered_ = std::exchange(other.answered_, false);
    }
    return *this;
}

XDisplayProbe TryXDisplay(const std::string& display, std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    // "[protocol/][host]:number[.screen]", read as Qt's X connection reads it.
    const size_t slash = display.rfind('/');
    const std::optional<std::string> protocol =
        slash == std::string::npos ? std::nullopt : std::optional<std::string>(display.substr(0, slash));
    const std::string name = slash == std::string::npos ? display : display.substr(slash + 1);
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos) {
        return {};
    }
    const std::string host = name.substr(0, colon);
    const std::string rest = name.substr(colon + 1);
    const size_t digits = rest.find_first_not_of("0123456789");
    const std::string number = rest.substr(0, digits);
    const bool screen = digits != std::string::npos && rest[digits] == '.' && digits + 1 < rest.size() &&
                        rest.find_first_not_of("0123456789", digits + 1) == std::string::npos;
    // No number, something else after it, or DECnet's "host::number", which is not supported.
    if (number.empty() || number.size() > 5 || (digits != std::string::npos && !screen) ||
        (!host.empty() && host.back() == ':')) {
        return {};
    }
    const int port = 6000 + std::stoi(number);
    // The display's number as the authority file holds it: in decimal, without leading zeros.
    const Speech setup = [display = std::to_string(port - 6000)](const sockaddr* peer) {
        return XSetup(peer, display);
    };
    const auto probe = [](Attempt attempt) {
        return XDisplayProbe(attempt.tried == Tried::Answered, attempt.connection.Release());
    };
    if ((!protocol || *protocol != "unix") && !host.empty() && host != "unix") {
        if (protocol && *protocol != "tcp" && *protocol != "inet" && *protocol != "inet6") {
            return {};
        }
        const int family = !protocol || *protocol == "tcp" ? AF_UNSPEC
                           : *protocol == "inet"           ? AF_INET
                                                           : AF_INET6;
        return probe(TryTcp(host, port, family, setup, JudgeXSetupReply, deadline));
    }
    if (protocol && *protocol != "unix") {
        return {};
    }
    const std::string socket = "/tmp/.X11-unix/X" + number;
    Attempt attempt = TryUnixSocket(socket, true, setup, JudgeXSetupReply, deadline);
    if (attempt.tried == Tried::NotThere) {
        attempt = TryUnixSocket(socket, false, setup, JudgeXSetupReply, deadline);
    }
    if (attempt.tried == Tried::NotThere && !protocol && host.empty()) {
        attempt = TryTcp("localhost", port, AF_UNSPEC, setup, JudgeXSetupReply, deadline);
    }
    return probe(std::move(attempt));
}

bool WaylandDisplayAnswers(const std::string& socket, std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    std::string path = socket;
    if (path.empty() || path.front() != '/') {
        if (!IsSet("XDG_RUNTIME_DIR") || path.empty()) {
            return false;
        }
        path = Variable("XDG_RUNTIME_DIR") + "/" + path;
    }
    return TryUnixSocket(
               path, false, [](const sockaddr*) { return WaylandSync(); }, JudgeWaylandSyncDone, deadline)
               .tried == Tried::Answered;
}

void UseNoDisplay() {
    gRequest.what = Asked::NoDisplay;
    GiveQt(QStringLiteral("offscreen"));
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    qInstallMessageHandler(QuietOffscreenNotes);
}

bool TryDisplay() {
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
        gRequest.what = Asked::NothingNamed;
        GiveQt(QStringLiteral("offscreen"));
        qInstallMessageHandler(QuietOffscreenNotes);
        return false;
    }
    // Qt tries each platform of the list in turn, so the offscreen one goes behind those it would try
    // itself. With no platform named, this Qt tries Wayland first when a Wayland session is named, then X.
    gRequest.what = Asked::Named;
    QString platforms;
    if (IsSet("QT_QPA_PLATFORM")) {
        platforms = QString::fromLocal8Bit(Variable("QT_QPA_PLATFORM"));
        gRequest.named = QStringLiteral("QT_QPA_PLATFORM=") + platforms;
    } else {
        const bool wayland = IsSet("WAYLAND_DISPLAY") || Variable("XDG_SESSION_TYPE") == "wayland";
        platforms = wayland ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    }
    QStringList names;
    for (const QString& entry : PlatformEntries(platforms)) {
        names << PlatformName(entry);
    }
    for (const auto& [platform, variable] : {std::pair{"wayland", "WAYLAND_DISPLAY"}, {"xcb", "DISPLAY"}}) {
        if (names.contains(QLatin1String(platform)) && IsSet(variable)) {
            gRequest.named += (gRequest.named.isEmpty() ? QString() : QStringLiteral(", ")) +
                              QLatin1String(variable) + QLatin1Char('=') +
                              QString::fromLocal8Bit(Variable(variable));
        }
    }
    // An X display or Wayland socket that does not answer would keep Qt waiting in its connection for ever:
    // its platform is left out. A Wayland client without WAYLAND_DISPLAY tries "wayland-0".
    const std::string x = Variable("DISPLAY");
    const std::string wayland = IsSet("WAYLAND_DISPLAY") ? Variable("WAYLAND_DISPLAY") : "wayland-0";
    std::optional<bool> xAnswers;
    std::optional<bool> waylandAnswers;
    const auto answers = [&](const QString& name) {
        if (name == QStringLiteral("xcb")) {
            if (!xAnswers) {
                if (!x.empty()) {
                    gXProbe = TryXDisplay(x, kDisplayAnswerBound);
                }
                xAnswers = gXProbe.answered();
            }
            return *xAnswers;
        }
        if (name.startsWith(QStringLiteral("wayland"))) {
            if (!waylandAnswers) {
                waylandAnswers = WaylandDisplayAnswers(wayland, kDisplayAnswerBound);
            }
            return *waylandAnswers;
        }
        // Any other platform is Qt's to open or to pass over.
        return true;
    };
    QStringList kept;
    bool window = false;
    for (const QString& entry : PlatformEntries(platforms)) {
        const QString name = PlatformName(entry);
        if (!answers(name)) {
            continue;
        }
        kept << entry;
        window = window || !IsWindowless(name);
    }
    gRequest.fallback = !names.contains(QStringLiteral("offscreen"));
    if (gRequest.fallback) {
        kept << QStringLiteral("offscreen");
    }
    if (kept != PlatformEntries(platforms) || !IsSet("QT_QPA_PLATFORM")) {
        GiveQt(kept.join(QLatin1Char(';')));
    }
    if (gRequest.fallback) {
        qInstallMessageHandler(window ? HoldQtMessages : QuietOffscreenNotes);
    }
    return window;
}

bool DisplayReady() {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        gXProbe = XDisplayProbe();
    }
    if (gRequest.changed) {
        if (gRequest.platformBefore) {
            ::setenv("QT_QPA_PLATFORM", gRequest.platformBefore->c_str(), 1);
        } else {
            ::unsetenv("QT_QPA_PLATFORM");
        }
    }
    switch (gRequest.what) {
    case Asked::Nothing:
        return true;
    case Asked::NoDisplay:
    case Asked::NothingNamed:
        return false;
    case Asked::Named:
        break;
    }
    if (!gRequest.fallback) {
        // The platforms named hold the offscreen one: Qt started on what was asked for.
        return true;
    }
    const bool opened = QGuiApplication::platformName() != QStringLiteral("offscreen");
    qInstallMessageHandler(opened ? nullptr : QuietOffscreenNotes);
    const std::lock_guard<std::mutex> lock(gHeldMutex);
    if (opened) {
        // What Qt said on the way is its own to say.
        PrintHeld();
        return true;
    }
    gHeld.clear();
    gUnopened = gRequest.named;
    return false;
}

QString UnopenedDisplay() {
    return gUnopened;
}

bool HasDisplay() {
    return !IsWindowless(QGuiApplication::platformName());
}

} // namespace veltro::forms
