/*
 * Shared ground for the upgrade check: folder and file paths, the log, messages, the connection
 * test and error conversion. File names are built on a per-thread folder, which has to be set
 * before the log is written. Failed file calls are thrown as VbError, and ErrorResult turns such a
 * number into an HRESULT. Messages and connection answers can be redirected by process-wide
 * settings.
 */
#include "upgrade/check/mod_general.h"

#include "platform/com/registry.h"
#include "platform/forms/services.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <QApplication>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvupgrade {

using veltro::vb::VbError;
namespace vb = veltro::vb;

// Each thread starts with its own empty copy, so a folder set on one thread is not seen on
// another.
thread_local std::string strUpgradeFolder;
thread_local std::string strSiteAddress;

namespace {

bool (*gConnectionTest)() = nullptr;
bool gMessageBoxOverride = false;

bool AnyInterfaceUp() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // Loopback does not count, so a machine with only that interface up reads as offline.
        up = (a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(list);
    return up;
}

// The runtime's error for a file operation that failed with `err`.
VbError FileError(int err, int notFoundNumber) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return VbError(notFoundNumber);
    case EACCES:
    case EPERM:
    case EROFS:
        return VbError(vb::kPermissionDenied);
    case ENOSPC:
        return VbError(vb::kDiskFull);
    default:
        return VbError(vb::kPathFileAccessError);
    }
}

} // namespace

bool IsInternetConnected() {
    return gConnectionTest ? gConnectionTest() : AnyInterfaceUp();
}

void SetConnectionTest(bool (*test)()) {
    gConnectionTest = test;
}

std::string LibraryFolder() {
    const std::string self = veltro::com::ModulePathOf(reinterpret_cast<const void*>(&LibraryFolder));
    return std::filesystem::path(self).parent_path().string();
}

void EnsureUpgradeFolder() {
    // A folder that is already set is kept; only an empty one falls back to the library's own.
    if (strUpgradeFolder.empty()) {
        strUpgradeFolder = LibraryFolder();
    }
}

// The folder from LibraryFolder has no trailing separator, so the name must bring its own, as
// "\\qvUpgrade.log" does.
std::string UpgradeFile(std::string_view name) {
    return veltro::text::FileSystemPath(strUpgradeFolder + std::string(name));
}

void WriteUpgradeLog(std::string_view message) {
    char time[64] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(time, sizeof time, "%X", &local);
    const std::string line = std::string(message) + " ( " + time + " ) \r\n";

    const std::string path = UpgradeFile("\\qvUpgrade.log");
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        throw FileError(errno, vb::kPathNotFound);
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // The error is saved here because fclose may change errno.
    const int err = errno;
    // The close comes first in the test so the file is closed even after a short write. Buffered
    // data may reach the disk only now, so a full disk can show up here.
    if (std::fclose(file) != 0 || !written) {
        throw FileError(written ? errno : err, vb::kPathNotFound);
    }
}

// Widgets need a QApplication and its own thread; a plain QCoreApplication fails the cast and
// counts as no windows.
bool HasWindows() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

void ShowMessage(const std::string& text, int icon) {
    if (gMessageBoxOverride || HasWindows()) {
        veltro::forms::MsgBox(QString::fromStdString(text), veltro::forms::vbOKOnly + icon,
                              QStringLiteral("qvUpgrade"));
        return;
    }
    std::string plain = text;
    for (size_t at = plain.find("\r\n"); at != std::string::npos; at = plain.find("\r\n", at)) {
        // Drops only the carriage return of each pair: "a\r\nb" becomes "a\nb".
        plain.erase(at, 1);
    }
    std::fprintf(stderr, "qvUpgrade: %s\n", plain.c_str());
}

void SetMessageBoxOverride(bool on) {
    gMessageBoxOverride = on;
}

void PumpEvents() {
    if (QCoreApplication::instance()) {
        veltro::forms::DoEvents();
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // Directories do not count, and any stat failure, such as a denied folder, reads as no file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DeleteFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        throw FileError(errno, vb::kFileNotFound);
    }
}

// Only the low 16 bits of the number are kept: 53 gives 0x800A0035.
HRESULT ErrorResult(int number) {
    // The runtime hands a run-time error to its caller as FACILITY_CONTROL with the error number.
    return static_cast<HRESULT>(0x800A0000u | (static_cast<unsigned>(number) & 0xFFFFu));
}

} // namespace qvupgrade
