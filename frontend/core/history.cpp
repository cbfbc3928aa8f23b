#include "frontend/core/history.h"

#include "frontend/core/display_text.h"
#include "frontend/core/profile_draft.h"
#include "platform/ini/profile.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <array>
#include <string_view>
#include <vector>

namespace veltro {

namespace {

constexpr const char* kSection = "Configuration File";
constexpr std::array<const char*, 4> kKeys = {"File 1", "File 2", "File 3", "File 4"};
constexpr std::uint32_t kValueSize = 255;
constexpr std::string_view kNotAvailable = "Not Available";

std::string ReadEntry(std::int16_t n, const std::string& fsPath) {
    std::string v =
        ini::GetProfileString(kSection, kKeys[static_cast<size_t>(n - 1)], kNotAvailable, kValueSize, fsPath);
    return v == kNotAvailable ? std::string() : v;
}

struct EntryWrite {
    std::int16_t n;
    std::string value;
};

// Makes the writes, in their order, in one rewrite of the file: the list changes whole or not at all. A path
// longer than an entry reads back is refused with the rest, so the list never offers a cut path.
bool WriteEntries(const std::string& fsPath, const std::vector<EntryWrite>& writes) {
    ProfileDraft f(fsPath, ProfileDraft::Start::CopyOfFile, ProfileDraft::Values::AsProfile,
                   [](std::string_view, std::string_view) { return kValueSize; });
    for (const EntryWrite& w : writes) {
        f.Write(kSection, kKeys[static_cast<size_t>(w.n - 1)], w.value);
    }
    return f.Commit();
}

} // namespace

std::string GetHistoryEntry(std::int16_t n, const std::string& file) {
    if (n < 1 || n > 4) {
        return {};
    }
    return ReadEntry(n, text::ReadablePath(file));
}

std::string RecentItemPath(std::int16_t n, const QString& shown, const std::string& file) {
    const std::string entry = GetHistoryEntry(n, file);
    return !entry.empty() && DisplayText(entry) == shown ? entry : TypedBytes(shown);
}

bool AddHistoryEntry(const std::string& path, const std::string& file) {
    const std::string fsPath = text::WritablePath(file);
    std::array<std::string, 5> e; // e[k] = entry k; e[0] unused
    for (std::int16_t k = 1; k <= 4; ++k) {
        e[static_cast<size_t>(k)] = ReadEntry(k, fsPath);
    }
    // The place the path leaves (4 for a new path): the entries above it move down one.
    std::int16_t place = 4;
    if (path == e[2]) {
        place = 2;
    } else if (path == e[3]) {
        place = 3;
    } else if (path == e[4]) {
        place = 4;
    } else if (path == e[1]) {
        return true;
    }
    // From the old place up, each entry moves down one; the path goes first. A new path drops entry 4.
    std::vector<EntryWrite> writes;
    for (std::int16_t k = place; k >= 2; --k) {
        writes.push_back({k, e[static_cast<size_t>(k - 1)]});
    }
    writes.push_back({1, path});
    return WriteEntries(fsPath, writes);
}

bool RemoveHistoryEntry(std::int16_t n, const std::string& file) {
    if (n < 1 || n > 4) {
        return true;
    }
    const std::string fsPath = text::WritablePath(file);
    std::vector<EntryWrite> writes;
    for (std::int16_t k = n; k <= 4; ++k) {
        writes.push_back({k, k < 4 ? ReadEntry(static_cast<std::int16_t>(k + 1), fsPath) : std::string()});
    }
    return WriteEntries(fsPath, writes);
}

bool SetUpgradeFlag(std::int16_t flag) {
    ProfileDraft f(text::WritablePath(text::ProgramFolder() + "\\Veltro.his"),
                   ProfileDraft::Start::CopyOfFile);
    f.Write(kSection, "Upgrade", flag == vb::kTrue ? "Yes" : "No");
    return f.Commit();
}

} // namespace veltro
