#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Record layout files: one line a data item, "name,start,length", each line ended by CR LF, no header and
// no comments. The numbers are kept as the text the file holds; nothing here checks them. Paths are stored
// paths ("\" separators, a leading "\" for the program folder), as the layout box and the settings hold them.
namespace veltro {

struct RecordLayoutItem {
    std::string name;
    std::string start;
    std::string length;

    bool operator==(const RecordLayoutItem&) const = default;
};

// What a read gives: the items of the lines read, and why it stopped early.
struct RecordLayoutRead {
    enum class Status {
        Ok,
        NotFound,      // the file could not be opened
        ReadFailed,    // the file system failed while reading, or the file holds more than kLargestTextFile
                       // bytes or kMostTextFileLines lines (no items then)
        TooManyFields, // a line held more fields than the reader accepts
    };
    Status status = Status::Ok;
    std::vector<RecordLayoutItem> items; // the lines before a failure stay
    int failedLine = 0;                  // 1-based line of a TooManyFields failure
    bool ok() const { return status == Status::Ok; }
};

class RecordLayoutFile {
public:
    // No limit on the fields of a line: only the first three are taken.
    static constexpr int kAnyFields = 0;

    // Reads every line of the file (LF, CR LF or a lone CR end a line). A line gives the item of its first
    // three comma-separated fields; fields a line lacks stay empty, so an empty line gives an empty item.
    // With `maxFields` above 0 a line of more fields stops the read there.
    static RecordLayoutRead Read(std::string_view storedPath, int maxFields = kAnyFields);
    // The file's bytes for `items`.
    static std::string Format(std::span<const RecordLayoutItem> items);
    // Replaces the file with `items` atomically: on failure the old file is kept and `reason` (when given)
    // says why. Returns whether the new file is in place.
    static bool Write(std::string_view storedPath, std::span<const RecordLayoutItem> items,
                      std::string* reason = nullptr);
};

// The default layouts of the NAACCR record layout versions 9 to 12, which a registry puts in the program
// folder (the project cannot ship them).
constexpr int kFirstDefaultLayoutVersion = 9;
constexpr int kLastDefaultLayoutVersion = 12;
// "NAACCR9DEFAULT.txt" .. "NAACCR12DEFAULT.txt".
std::string DefaultLayoutFileName(int version);
// The program folder's path to that file, as the File menu puts it in the layout box.
std::string DefaultLayoutPath(int version);
// Whether a layout path names one of the four defaults in the program folder (letter case aside).
bool IsDefaultLayoutPath(std::string_view storedPath);
// Whether saving must refuse a layout path: it is, or would become, one of the version 9 to 11 defaults. The
// same file counts however the path is spelled; an absent default counts by its name in the program folder
// (letter case aside), so that a user's layout never takes a registry's default name.
bool IsProtectedLayoutPath(std::string_view storedPath);
// "<file> is not in <program folder>. It comes from the NAACCR data standard; a registry puts it there."
std::string MissingDefaultLayoutMessage(std::string_view fileName);

} // namespace veltro
