/*
 * Installs an unpacked upgrade: it reads the action list in the program's folder, moves the named
 * files into place with a log of the moves, deletes the package and tells the outcome. The list's
 * text is cut into items, the items after the actions heading are kept, and each COPY item is
 * split into words that give source and target. The steps report failure by throwing; Apply turns
 * that into an outcome, and Report shows it and hands back its status. The first failure ends the
 * run, and files moved before it stay where they are.
 */
#include "upgrade/setup/mod_main.h"

#include "platform/forms/services.h"
#include "platform/text/atomic_file.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <QApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qvsetup {

namespace vb = veltro::vb;
using vb::VbError;

namespace {

// The runtime's error for a file operation that failed with `err`; `missing` is the one for ENOENT.
VbError ErrnoError(int err, int missing) {
    // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either. The
    // caller picks the error, as a missing source and a missing target folder are told apart.
    if (err == ENOENT || err == ENOTDIR) {
        return VbError(missing);
    }
    if (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY) {
        return VbError(vb::kPermissionDenied);
    }
    return VbError(err == ENOSPC ? vb::kDiskFull : vb::kPathFileAccessError);
}

// The whole list. Only a regular file is read: a named pipe would keep the installer waiting for ever.
std::string ReadList(const std::string& path) {
    if (veltro::text::IsFileSystemPathNotRegularFile(path)) {
        throw VbError(vb::kPathFileAccessError);
    }
    std::string bytes;
    if (!veltro::text::ReadFileBytes(path, bytes)) {
        throw ErrnoError(errno, vb::kFileNotFound);
    }
    return bytes;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        // The search goes on behind the replaced piece in the old text, so what was put in is not
        // searched again, even when it contains `what`.
        out.append(text, from, at - from).append(with);
        from = at + what.size();
    }
    text = out.append(text, from);
}

std::vector<std::string> SplitAtBlanks(const std::string& item) {
    // Starts with one empty word, so words[0] exists even for an empty item. Two blanks in a row
    // give an empty word between them: "COPY  a" becomes "COPY", "" and "a".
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
        // Compares whole path parts: "../a" and "bin/../a" are refused, "a..b" is a plain name.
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
        // The flush hands the line to the system at once, so it is kept even if the installer is
        // killed during the next move.
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
            throw ErrnoError(errno, vb::kPathNotFound);
        }
    }
    void Close() {
        // file_ is emptied before the result is known, so the destructor does not close the file a
        // second time when this throws.
        const int rc = std::fclose(std::exchange(file_, nullptr));
        if (rc != 0) {
            throw ErrnoError(errno, vb::kPathNotFound);
        }
    }

private:
    std::FILE* file_;
};

// Copies `source` over `target` (a file, links followed) with the permission bits `mode`, through the
// program's atomic writer: on failure `target` is as it was and no temporary file stays.
void CopyOver(const std::string& source, const std::string& target, mode_t mode) {
    std::FILE* in = veltro::text::OpenRegularFile(source);
    if (!in) {
        throw ErrnoError(errno, vb::kFileNotFound);
    }
    veltro::text::AtomicFileWriter out;
    errno = 0;
    if (!out.Open(target, static_cast<int>(mode))) {
        // Saved first, because fclose may change errno.
        const int err = errno;
        std::fclose(in);
        throw ErrnoError(err, vb::kPathNotFound);
    }
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        out.Write(std::string_view(buffer, n));
    }
    // Also taken before fclose. EIO stands in when no error number was set, so that a failed read
    // is not mistaken for 0, the end of the file.
    const int readError = std::ferror(in) ? (errno ? errno : EIO) : 0;
    std::fclose(in);
    if (readError != 0) {
        out.Discard();
        throw ErrnoError(readError, vb::kFileNotFound);
    }
    errno = 0;
    // The loop above does not look at the writer's state; a copy counts as done when Commit
    // succeeds.
    if (!out.Commit()) {
        throw ErrnoError(errno ? errno : EIO, vb::kFileNotFound);
    }
}

// The COPY actions' targets, "[APPPATH]" replaced by `program`.
std::vector<std::string> CopyTargets(const std::vector<std::string>& actions, const std::string& program) {
    std::vector<std::string> targets;
    for (const std::string& item : actions) {
        std::string stored = item;
        ReplaceAll(stored, "\\", "/");
        const std::vector<std::string> words = SplitAtBlanks(stored);
        // Reads items as Apply does but passes over a COPY with too few words; Apply raises the
        // error for it later.
        if (words.size() >= 3 && words[0] == "COPY") {
            std::string target = words[2];
            ReplaceAll(target, "[APPPATH]", program);
            targets.push_back(std::move(target));
        }
    }
    return targets;
}

} // namespace

// Cuts the text at commas and line ends. The line `a, "b c",` gives "a", "b c" and an empty item,
// because the last comma begins one more; an empty line gives an empty item too.
std::vector<std::string> ReadItems(std::string_view text) {
    std::vector<std::string> items;
    std::string item;
    bool pending = false; // an item has begun on this line
    const auto end = [&] {
        std::string trimmed = vb::Trim(item);
        // The length test keeps a single quote mark, which is both first and last, from being cut
        // to a negative length.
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
            // CR LF is one line end; without the skip the LF would add an empty item.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            item += c;
            pending = true;
        }
    }
    // Text that ends without a line end still gives its last item; after a line end nothing is
    // added.
    if (pending) {
        end();
    }
    return items;
}

std::vector<std::string> ActionItems(const std::vector<std::string>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        // The first such heading counts, in any case. When it is the last item, or is missing, the
        // result is empty and Apply moves nothing.
        if (vb::UCaseAscii(items[i]) == "[ACTIONS]") {
            return {items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end()};
        }
    }
    return {};
}

void MoveFile(const std::string& source, const std::string& target,
              const std::function<void(bool replaced)>& onReplaced) {
    struct stat src {};
    // Looks at the source itself, not through a link, and fails before the target is touched. The
    // mode is needed for the copy below.
    if (::lstat(source.c_str(), &src) != 0) {
        throw ErrnoError(errno, vb::kFileNotFound);
    }
    // A link at the target stays a link: the file it points to is replaced, as every writer does.
    const std::string file = veltro::text::FollowLinks(target);
    struct stat old {};
    // Asked before the rename, since afterwards a file is there in either case.
    const bool replaced = ::lstat(file.c_str(), &old) == 0;
    if (::rename(source.c_str(), file.c_str()) == 0) {
        onReplaced(replaced);
        return;
    }
    // rename cannot cross file systems and then sets EXDEV; a regular file is copied instead. A
    // folder or a link is not, and ends in the error.
    if (errno != EXDEV || !S_ISREG(src.st_mode)) {
        throw ErrnoError(errno, vb::kPathNotFound);
    }
    // The mask drops the file type and keeps the permission bits: 0100755 becomes 0755.
    CopyOver(source, file, src.st_mode & 07777);
    // Reported before the source is removed, so the log has the move even when the unlink fails.
    onReplaced(replaced);
    if (::unlink(source.c_str()) != 0) {
        throw ErrnoError(errno, vb::kFileNotFound);
    }
}

Outcome Apply() {
    try {
        const std::string installer = veltro::text::ProgramFolder();
        // The list is read before the log is opened, so a missing list leaves the log of the last
        // run as it was.
        const std::vector<std::string> actions = ActionItems(ReadItems(ReadList(installer + "/setup.lst")));
        // The program's folder is the one above the installer's: "/opt/q/setup" gives "/opt/q".
        const std::string program = std::filesystem::path(installer).parent_path().string();
        // What an earlier run, killed while it copied, left beside the targets.
        for (const std::string& target : CopyTargets(actions, program)) {
            veltro::text::RemoveStaleTemporaryFiles(target);
        }
        SetupLog log(installer + "/setup.log");
        for (const std::string& item : actions) {
            if (vb::Trim(item).empty()) {
                continue;
            }
            std::string stored = item;
            ReplaceAll(stored, "\\", "/");
            // With the folders above, "COPY bin\a.txt [APPPATH]\a.txt" gives the words "COPY",
            // "bin/a.txt" and "[APPPATH]/a.txt", hence the source "/opt/q/setup/bin/a.txt" and the
            // target "/opt/q/a.txt". Words after the third are ignored.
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
            // Filled in after the split, so blanks in the program's folder do not break the target
            // apart.
            ReplaceAll(target, "[APPPATH]", program);
            MoveFile(source, target, [&](bool replaced) {
                if (replaced) {
                    log.Line("deleted " + target);
                }
                log.Line("moved " + source + " to " + target);
            });
        }
        const std::string package = installer + "/upgrade.zip";
        // Reached once the moves have succeeded, so a failed run keeps the package. A missing
        // package is an error as well.
        if (::unlink(package.c_str()) != 0) {
            throw ErrnoError(errno, vb::kFileNotFound);
        }
        // Closed by hand because the destructor ignores a failed close, which here must prevent
        // the success message.
        log.Close();
        return {0, "Setup complete!", veltro::forms::vbInformation};
    } catch (const VbError& e) {
        return {1, "Error occurred.\r\nError: " + e.description() + "(" + std::to_string(e.number()) + ")",
                veltro::forms::vbCritical};
    } catch (const std::exception& e) {
        return {1,
                std::string("Error occurred.\r\nError: ") + e.what() + "(" +
                    std::to_string(vb::kInternalError) + ")",
                veltro::forms::vbCritical};
    }
}

int Report(const Outcome& outcome) {
    // Without a QApplication there can be no message box, and the text goes to a stream with its
    // carriage returns taken out.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        veltro::forms::MsgBox(QString::fromStdString(outcome.message), veltro::forms::vbOKOnly + outcome.icon,
                              QStringLiteral("QV Setup"));
    } else {
        std::string plain = outcome.message;
        plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
        // Where nobody sees a box, an error goes where errors go; "Setup complete!" to standard output.
        std::FILE* out = outcome.status == 0 ? stdout : stderr;
        std::fprintf(out, "QV Setup: %s\n", plain.c_str());
        std::fflush(out);
    }
    return outcome.status;
}

int Main() {
    return Report(Apply());
}

} // namespace qvsetup
