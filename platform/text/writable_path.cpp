/*
 * Chooses the path to write to, so that output lands on an entry that already exists under another
 * letter case. ProgramFolderPath turns a stored tail into a full path and hands it to
 * WritablePath, which looks for the longest leading part on disk. The answer holds for the state
 * of the disk at the call.
 */
#include "platform/text/writable_path.h"

#include "platform/text/program_paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace veltro::text {

namespace fs = std::filesystem;

std::string WritablePath(std::string_view stored) {
    const std::string exact = FileSystemPath(stored);
    const std::string& folder = ProgramFolder();
    std::error_code ec;
    // The separator check keeps "/opt/app2/x" from counting as below "/opt/app"; the length check
    // before it keeps the index in range.
    if (exact.empty() || fs::exists(exact, ec) || exact.size() <= folder.size() + 1 ||
        exact.compare(0, folder.size(), folder) != 0 || exact[folder.size()] != '/') {
        return exact;
    }
    std::vector<std::string> parts;
    for (size_t begin = folder.size() + 1; begin <= exact.size();) {
        size_t end = exact.find('/', begin);
        if (end == std::string::npos) {
            end = exact.size();
        }
        if (end > begin) {
            parts.push_back(exact.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    // The longest leading part that reading finds under some spelling, then the rest as given.
    for (size_t n = parts.size(); n > 0; --n) {
        // With just "report" on disk, "Report/new/x.txt" fails for n = 3 and 2, and n = 1 gives
        // "report/new/x.txt".
        std::string prefix = folder;
        for (size_t i = 0; i < n; ++i) {
            prefix += '/' + parts[i];
        }
        std::string found = ReadablePath(prefix);
        if (!fs::exists(found, ec)) {
            continue;
        }
        for (size_t i = n; i < parts.size(); ++i) {
            found += '/' + parts[i];
        }
        return found;
    }
    return exact;
}

std::string ProgramFolderPath(std::string_view tail) {
    std::string path = ProgramFolder();
    const size_t begin = tail.find_first_not_of("\\/");
    if (begin != std::string_view::npos) {
        path += '/';
        const size_t at = path.size();
        path.append(tail.substr(begin));
        // Only the tail's backslashes are turned; the program folder's own name stays as it is.
        std::replace(path.begin() + static_cast<std::ptrdiff_t>(at), path.end(), '\\', '/');
    }
    return WritablePath(path);
}

} // namespace veltro::text
