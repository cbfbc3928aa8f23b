/*
 * Turns stored paths into file-system paths around one process-wide folder string, which the
 * lookups read and a setter can replace. FileSystemPath is pure text conversion; ReadablePath
 * starts from its result and touches the disk, walking down from the program folder one name at a
 * time when the exact path isn't there. The folder has to be set before paths are converted, since
 * results already returned keep the old one.
 */
#include "platform/text/program_paths.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace veltro::text {

namespace fs = std::filesystem;

namespace {

// A lone "/" stays, so the root never turns into an empty string.
std::string StripTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string& FolderSlot() {
    static std::string folder = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        // When the link can't be read, the current directory stands in, or an empty string if that
        // fails too.
        return ec ? fs::current_path(ec).string() : exe.parent_path().string();
    }();
    return folder;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return fold(x) == fold(y);
    });
}

// The entry of `dir` whose name matches `name` without regard to case; the first in byte order when
// several do, so that the choice does not depend on the directory's order.
std::optional<std::string> FindIgnoringCase(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (SameIgnoringAsciiCase(entry, name)) {
            matches.push_back(entry);
        }
    }
    if (matches.empty()) {
        return std::nullopt;
    }
    return *std::min_element(matches.begin(), matches.end());
}

} // namespace

const std::string& ProgramFolder() {
    return FolderSlot();
}

void SetProgramFolder(std::string folder) {
    FolderSlot() = StripTrailingSlash(std::move(folder));
}

std::string FileSystemPath(std::string_view stored) {
    if (stored.size() >= 2 && stored[1] == ':' &&
        ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z'))) {
        return {};
    }
    std::string path;
    // The leading "\" stays in `stored` and becomes the separator: folder "/opt/app" and "\a\b"
    // give "/opt/app/a/b".
    if (stored.size() >= 1 && stored[0] == '\\' && (stored.size() == 1 || stored[1] != '\\')) {
        path = ProgramFolder();
    }
    path.append(stored);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string ReadablePath(std::string_view stored) {
    std::string exact = FileSystemPath(stored);
    std::error_code ec;
    if (exact.empty() || fs::exists(exact, ec)) {
        return exact;
    }
    const std::string& folder = ProgramFolder();
    // The length test keeps the index below in range. The '/' test rejects siblings: for
    // "/opt/app", "/opt/app2/x" has '2' at index 8.
    if (exact.size() <= folder.size() + 1 || exact.compare(0, folder.size(), folder) != 0 ||
        exact[folder.size()] != '/') {
        return exact;
    }
    fs::path found(folder);
    std::string rest = exact.substr(folder.size() + 1);
    size_t begin = 0;
    // The last name sets `begin` to size + 1, which ends the loop: "a/b" gives 0, 2, 4.
    while (begin <= rest.size()) {
        size_t end = rest.find('/', begin);
        if (end == std::string::npos) {
            end = rest.size();
        }
        std::string part = rest.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty()) {
            continue;
        }
        // An exact name wins at each level, and a choice is never revisited if a deeper name then
        // fails.
        if (fs::exists(found / part, ec)) {
            found /= part;
            continue;
        }
        std::optional<std::string> match = FindIgnoringCase(found, part);
        if (!match) {
            return exact;
        }
        found /= *match;
    }
    return found.string();
}

} // namespace veltro::text
