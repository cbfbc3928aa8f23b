#include "upgrade/setup/mod_main.h"

#include "platform/forms/services.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace qvsetup {

namespace vb = veltro::vb;
using vb::VbError;

namespace {

// The runtime's error for a file operation that failed with `err`; `missing` is the one for ENOENT.
VbError ErrnoError(int err, int missing) {
    if (err == ENOENT || err == ENOTDIR) {
        return VbError(missing);
    }
    if (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY) {
        return VbError(vb::kPermissionDenied);
    }
    return VbError(err == ENOSPC ? vb::kDiskFull : vb::kPathFileAccessError);
}

void ShowMessage(const std::string& text, int icon) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        veltro::forms::MsgBox(QString::fromStdString(text), veltro::forms::vbOKOnly + icon,
                              QStringLiteral("QV Setup"));
        return;
    }
    std::string plain = text;
    for (size_t at = plain.find('\r'); at != std::string::npos; at = plain.find('\r', at)) {
        plain.erase(at, 1);
    }
    std::fprintf(stderr, "QV Setup: %s\n", plain.c_str());
}

std::string ReadList(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw VbError(vb::kFileNotFound);
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        out.append(text, from, at - from).append(with);
        from = at + what.size();
    }
    text = out.append(text, from);
}

std::vector<std::string> SplitAtBlanks(const std::string& item) {
    std::vector<std::string> words(1);
    for (const char c : item) {
        if (c == ' ') {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    return words;
}

// A source names a file of the installer folder: nothing absolute, nothing above it.
void CheckSource(const std::string& source) {
    const std::filesystem::path p(source);
    bool above = false;
    for (const auto& part : p) {
        above = above || part == "..";
    }
    if (source.empty() || p.is_absolute() || above) {
        throw VbError(vb::kBadFileNameOrNumber);
    }
}

// "setup.log", written anew, each line on disk before the next step.
class SetupLog {
public:
    explicit SetupLog(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
        if (!file_) {
            throw ErrnoError(errno, vb::kPathNotFound);
        }
    }
    ~SetupLog() {
        if (file_) {
            std::fclose(file_);
        }
    }
    SetupLog(const SetupLog&) = delete;
    SetupLog& operator=(const SetupLog&) = delete;

    void Line(const std::string& text) {
        const std::string line = text + "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
            throw ErrnoError(errno, vb::kPathNotFound);
        }
    }
    void Close() {
        const int rc = std::fclose(std::exchange(file_, nullptr));
        if (rc != 0) {
            throw ErrnoError(errno, vb::kPathNotFound);
        }
    }

private:
    std::FILE* file_;
};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Copies `source` into a new file beside `target` with the permission bits `mode`, and renames it over
// `target`. On failure the temporary file goes and `target` is as it was.
void CopyOver(const std::string& source, const std::string& target, mode_t mode) {
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::string temp = (folder / ".qvsetup-XXXXXX").string();
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) {
        throw ErrnoError(errno, vb::kPathNotFound);
    }
    const auto fail = [&temp](int err) {
        ::unlink(temp.c_str());
        return ErrnoError(err, vb::kFileNotFound);
    };
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        throw fail(errno);
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw fail(errno);
        }
        if (n == 0) {
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.get(), buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR) {
                throw fail(errno);
            }
            done += w > 0 ? w : 0;
        }
    }
    if (::fchmod(out.get(), mode) != 0 || ::fsync(out.get()) != 0 || ::close(out.release()) != 0) {
        throw fail(errno);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        throw fail(errno);
    }
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
}

} // namespace

std::vector<std::string> ReadItems(std::string_view text) {
    std::vector<std::string> items;
    std::string item;
    bool pending = false; // an item has begun on this line
    const auto end = [&] {
        std::string trimmed = vb::Trim(item);
        if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
            trimmed = trimmed.substr(1, trimmed.size() - 2);
        }
        items.push_back(std::move(trimmed));
        item.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',') {
            end();
            pending = true;
        } else if (c == '\r' || c == '\n') {
            end();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            item += c;
            pending = true;
        }
    }
    if (pending) {
        end();
    }
    return items;
}

std::vector<std::string> ActionItems(const std::vector<std::string>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (vb::UCaseAscii(items[i]) == "[ACTIONS]") {
            return {items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end()};
        }
    }
    return {};
}

void MoveFile(const std::string& source, const std::string& target,
              const std::function<void(bool replaced)>& onReplaced) {
    struct stat src {};
    if (::lstat(source.c_str(), &src) != 0) {
        throw ErrnoError(errno, vb::kFileNotFound);
    }
    struct stat old {};
    const bool replaced = ::lstat(target.c_str(), &old) == 0;
    if (::rename(source.c_str(), target.c_str()) == 0) {
        onReplaced(replaced);
        return;
    }
    if (errno != EXDEV || !S_ISREG(src.st_mode)) {
        throw ErrnoError(errno, vb::kPathNotFound);
    }
    CopyOver(source, target, src.st_mode & 07777);
    onReplaced(replaced);
    if (::unlink(source.c_str()) != 0) {
        throw ErrnoError(errno, vb::kFileNotFound);
    }
}

int Main() {
    try {
        const std::string installer = veltro::text::ProgramFolder();
        const std::vector<std::string> actions = ActionItems(ReadItems(ReadList(installer + "/setup.lst")));
        const std::string program = std::filesystem::path(installer).parent_path().string();
        SetupLog log(installer + "/setup.log");
        for (const std::string& item : actions) {
            if (vb::Trim(item).empty()) {
                continue;
            }
            std::string stored = item;
            ReplaceAll(stored, "\\", "/");
            const std::vector<std::string> words = SplitAtBlanks(stored);
            if (words[0] != "COPY") {
                continue;
            }
            if (words.size() < 3) {
                throw VbError(vb::kSubscriptOutOfRange);
            }
            CheckSource(words[1]);
            const std::string source = installer + "/" + words[1];
            std::string target = words[2];
            ReplaceAll(target, "[APPPATH]", program);
            MoveFile(source, target, [&](bool replaced) {
                if (replaced) {
                    log.Line("deleted " + target);
                }
                log.Line("moved " + source + " to " + target);
            });
        }
        const std::string package = installer + "/upgrade.zip";
        if (::unlink(package.c_str()) != 0) {
            throw ErrnoError(errno, vb::kFileNotFound);
        }
        log.Close();
        ShowMessage("Setup complete!", veltro::forms::vbInformation);
        return 0;
    } catch (const VbError& e) {
        ShowMessage("Error occurred.\r\nError: " + e.description() + "(" + std::to_string(e.number()) + ")",
                    veltro::forms::vbCritical);
    } catch (const std::exception& e) {
        ShowMessage(std::string("Error occurred.\r\nError: ") + e.what() + "(" +
                        std::to_string(vb::kInternalError) + ")",
                    veltro::forms::vbCritical);
    }
    return 1;
}

} // namespace qvsetup
