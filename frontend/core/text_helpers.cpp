#include "frontend/core/text_helpers.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/input_file.h"
#include "frontend/core/display_text.h"
#include "platform/text/secret_text.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace veltro {

namespace {

// Calls onPart(part) for each part of a non-empty text, in order; returns the number of parts.
template <class OnPart> int ForEachPart(std::string_view text, std::string_view delimiter, OnPart&& onPart) {
    if (text.empty()) {
        return 0;
    }
    int count = 0;
    size_t p = 0;
    for (;;) {
        // An empty delimiter must not reach find: it would match at p itself, p would never
        // advance and the loop would not end. For "a;b;" the matches are at 1 and 3, then p is 4,
        // the text's size; substr(4) is still valid there and gives the empty third part.
        size_t d = delimiter.empty() ? std::string_view::npos : text.find(delimiter, p);
        if (d == std::string_view::npos) {
            onPart(count, text.substr(p));
            return count + 1;
        }
        onPart(count, text.substr(p, d - p));
        ++count;
        p = d + delimiter.size();
    }
}

// Delimiters + 1: the field count of a line as the file checks take it (an empty line counts 1).
int FieldsOfLine(std::string_view line, std::string_view delimiter) {
    int count = 1;
    // Without this return the loop below would find the empty delimiter at the same position for
    // ever.
    if (delimiter.empty()) {
        return count;
    }
    for (size_t p = line.find(delimiter); p != std::string_view::npos;
         p = line.find(delimiter, p + delimiter.size())) {
        ++count;
    }
    return count;
}

// Compared by content with the `what` argument of the message functions, so it must stay spelled
// like their default argument in the header.
constexpr std::string_view kDataFile = "data file";

void ShowNotFound(const std::string& path) {
    MsgBox(DisplayText(ShownDataFile(path)) + QStringLiteral(" is not found!"));
}

// What a check of a data file's first lines does with the error that ended it: a missing file is named, and
// a line longer than the checks read is noted in *tooLong when the caller asks.
void NoteCheckFailure(const vb::VbError& e, const std::string& path, bool* tooLong) {
    if (e.number() == vb::kFileNotFound) {
        ShowNotFound(path);
    }
    // The flag is only ever set, never cleared, so the caller has to start it at false. Errors
    // other than these two leave no trace beyond the 0 that the check returns.
    if (tooLong && e.number() == vb::kOverflow) {
        *tooLong = true;
    }
}

} // namespace

// Entries from the returned count on keep their earlier contents, so the caller must use the count
// and not look for empty entries.
int SplitText(std::string_view text, std::string_view delimiter, std::span<std::string> parts) {
    return ForEachPart(text, delimiter, [&](int k, std::string_view part) { vb::At(parts, k) = part; });
}

int CountFields(std::string_view text, std::string_view delimiter) {
    return ForEachPart(text, delimiter, [](int, std::string_view) {});
}

// The right side of the assignment is evaluated first, so a part is converted before its index is
// checked: "1;x" into a one-entry array reports the type mismatch, not the subscript.
int SplitIntegers(std::string_view text, std::string_view delimiter, std::span<std::int16_t> numbers) {
    return ForEachPart(text, delimiter,
                       [&](int k, std::string_view part) { vb::At(numbers, k) = vb::CInt(part); });
}

void SplitFixedWidth(std::string_view record, std::int32_t n, std::span<const std::int32_t> starts,
                     std::span<const std::int32_t> lengths, std::span<std::string> fields) {
    for (std::int32_t i = 0; i < n; ++i) {
        vb::At(fields, i) = vb::Mid(record, vb::At(starts, i), vb::At(lengths, i));
    }
}

void SplitSelectedFields(std::string_view record, std::string_view delimiter,
                         std::span<const std::int16_t> selection, std::span<std::string> out) {
    // An empty selection gives -1 and one holding just the spare gives 0; both leave `out`
    // untouched.
    const long long upper = static_cast<long long>(selection.size()) - 1; // the spare entry, never read
    if (record.empty() || upper <= 0) {
        return;
    }
    long long k = 0;
    int field = 0;
    size_t p = 0;
    for (;;) {
        size_t d = delimiter.empty() ? std::string_view::npos : record.find(delimiter, p);
        ++field;
        if (d == std::string_view::npos) {
            if (vb::At(selection, k) == field) {
                vb::At(out, k) = record.substr(p);
            }
            return;
        }
        // k only moves forward, which is why the selection must ascend: with 3, 1 and a spare,
        // entry 1 waits for a field already passed and is never filled.
        if (vb::At(selection, k) == field) {
            vb::At(out, k) = record.substr(p, d - p);
            // With the selection 2, 2, 4 and a spare, upper is 3. For "a;b;c;d", field 2 puts "b"
            // in out[0] and out[1], and k ends at 2 to wait for field 4. The bound upper - 1 keeps
            // k + 1 off the spare.
            while (k < upper - 1 && vb::At(selection, k + 1) == field) {
                vb::At(out, k + 1) = vb::At(out, k);
                ++k;
            }
            ++k;
            if (k >= upper) {
                return;
            }
        }
        p = d + delimiter.size();
    }
}

std::int16_t CountFileFields(const std::string& path, std::string_view delimiter, std::int32_t startRow,
                             std::int32_t lineCount) {
    InputFile file(path);
    for (std::int32_t skip = 1; skip < startRow; ++skip) {
        file.Line();
    }
    const int reference = FieldsOfLine(file.Line(), delimiter);
    std::string_view line;
    // The limit is tested before Next, so no line beyond `lineCount` is read. An empty line counts
    // as one field and so fails the check when the reference line has two or more.
    for (std::int32_t read = 0; (lineCount <= 0 || read < lineCount) && file.Next(line); ++read) {
        if (FieldsOfLine(line, delimiter) != reference) {
            return vb::kFalse;
        }
    }
    return vb::kTrue;
}

int CountHeadingFields(const std::string& path, std::string_view delimiter, std::int32_t startRow,
                       bool* tooLong) {
    try {
        InputFile file(path, kLongestCheckedLine);
        // Skips `startRow` lines, not startRow - 1: the line after the headings.
        for (std::int32_t skip = 0; startRow > 1 && skip < startRow; ++skip) {
            file.Line();
        }
        std::string_view line = file.Line();
        // The empty line is tested here because FieldsOfLine would give it 1, and
        // CountDelimitedRows takes 0 as its sign to stop.
        return line.empty() ? 0 : FieldsOfLine(line, delimiter);
    } catch (const vb::VbError& e) {
        NoteCheckFailure(e, path, tooLong);
        return 0;
    }
}

std::int32_t CountDelimitedRows(const std::string& path, std::string_view delimiter, std::int32_t startRow,
                                bool* tooLong) {
    // Returning here also keeps the missing-file message from being shown a second time by the
    // open below.
    if (CountHeadingFields(path, delimiter, startRow, tooLong) == 0) {
        return 0;
    }
    try {
        InputFile file(path, kLongestCheckedLine);
        file.Line();
        std::int32_t read = 1;
        std::string_view line;
        while (read < 21 && file.Next(line)) {
            ++read;
        }
        // Thirty lines with startRow 1 give 21 - 1 = 20; five lines with startRow 2 give 3.
        return read - startRow;
    } catch (const vb::VbError& e) {
        NoteCheckFailure(e, path, tooLong);
        return 0;
    }
}

bool IsStoredPathNotRegularFile(const std::string& path) {
    return text::IsFileSystemPathNotRegularFile(text::ReadablePath(path));
}

std::string ShownDataFile(const std::string& path) {
    return DisplayText(text::WithoutPassword(path, {})).toStdString();
}

std::string StoredPathNotRegularFileMessage(const std::string& path, std::string_view what) {
    return text::NotRegularFileMessage(text::ReadablePath(path),
                                       what == kDataFile ? ShownDataFile(path) : path, what);
}

bool FileOpensForReading(const std::string& path) {
    std::FILE* file = text::OpenRegularFile(text::ReadablePath(path));
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

std::string UnavailableRecentFileMessage(const std::string& path, std::string_view what) {
    if (IsStoredPathNotRegularFile(path)) {
        return StoredPathNotRegularFileMessage(path, what) + ". It will be removed from the File menu.";
    }
    return "The file is not available and will be removed from the File menu";
}

// True means the message has already been shown, so the caller should stop without adding one of
// its own.
bool RefuseNotRegularFile(const std::string& path, std::string_view what) {
    if (!IsStoredPathNotRegularFile(path)) {
        return false;
    }
    MsgBox(DisplayText(StoredPathNotRegularFileMessage(path, what)), MsgBoxButtons::OKOnly,
           MsgBoxIcon::Exclamation);
    return true;
}

std::int32_t CountFixedWidthRows(const std::string& path, std::int32_t startRow) {
    InputFile file(path, kLongestCheckedLine);
    try {
        std::string_view line = file.Line();
        if (line.empty()) {
            return 0;
        }
        // Lengths are not limited to 16 bits: a long record is measured like a short one.
        size_t reference = line.size();
        // Each length is compared with the line before, not with the first: 80, 80, 82, 80 makes
        // two changes. At most 100 comparisons are made, and a file of 52 lines or fewer cannot
        // reach the limit of 52.
        int changes = 0;
        std::int32_t read = 1;
        while (read < 101 && file.Next(line)) {
            if (line.size() != reference) {
                ++changes;
                reference = line.size();
            }
            ++read;
        }
        return changes >= 52 ? 0 : read - startRow;
    } catch (const vb::VbError& e) {
        // Only the overlong line becomes 0; the other errors, such as the end of an empty file, go
        // on to the caller.
        if (e.number() != vb::kOverflow) {
            throw;
        }
        return 0; // a line longer than any record of a data file
    }
}

std::int32_t CountFileLines(const std::string& path) {
    InputFile file(path);
    std::int32_t count = 0;
    std::string_view line;
    while (file.Next(line)) {
        ++count;
    }
    return count;
}

std::string FolderOfPath(std::string_view path) {
    // Stored paths cut at "\", the paths the file dialogs give at "/".
    size_t last = path.find_last_of("\\/");
    // The separator itself is dropped, so "\data\run.txt" gives "\data", and "\run.txt" gives an
    // empty text.
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

std::string SlashPath(std::string_view path) {
    std::string result(path);
    // Searching from index 2 leaves a leading "\\" alone: "\\host\dir" becomes "\\host/dir".
    if (result.size() < 3 || result.find('\\', 2) == std::string::npos) {
        return result;
    }
    std::replace(result.begin() + 2, result.end(), '\\', '/');
    return result;
}

std::string WholePath(std::string_view typed) {
    const bool drive = typed.size() >= 2 && typed[1] == ':' &&
                       ((typed[0] >= 'A' && typed[0] <= 'Z') || (typed[0] >= 'a' && typed[0] <= 'z'));
    if (typed.empty() || typed[0] == '/' || typed[0] == '\\' || drive) {
        return std::string(typed);
    }
    std::error_code error;
    // The error_code form reports a vanished current folder through `error` instead of throwing.
    std::string whole = std::filesystem::current_path(error).string();
    if (error || whole.empty()) {
        return std::string(typed);
    }
    const std::string relative = text::FileSystemPath(typed);
    // Below "/home", the relative path "./a//../b" gives "/home/a/../b": the "." and the empty
    // part are dropped. At the last part `end` is the size, so `begin` passes it and the loop
    // ends.
    for (size_t begin = 0; begin <= relative.size();) {
        const size_t end = std::min(relative.find('/', begin), relative.size());
        const std::string_view part = std::string_view(relative).substr(begin, end - begin);
        if (!part.empty() && part != ".") {
            // A current folder of "/" already ends in the separator, and a second one would give
            // "//a".
            if (whole.back() != '/') {
                whole += '/';
            }
            whole += part;
        }
        begin = end + 1;
    }
    return whole;
}

std::int16_t ResolveFilePath(std::string& path) {
    // This is the one case that changes `path`; with the results 0 and 2 it stays as given.
    if (!path.empty() && path[0] == '\\') {
        path = text::ProgramFolderPath(path);
        return 1;
    }
    try {
        // Constructing the reader is the whole test; it closes again at the end of the block
        // without a line being asked for.
        InputFile file(path);
        return 0;
    } catch (const vb::VbError&) {
        return 2;
    }
}

std::int16_t IsNumber(std::string_view text) {
    try {
        double value = 0.0;
        // The parsed value is dropped. A VbError from the parser counts as "not a number", just as
        // a false result does.
        return vb::Flag(vb::TryParseDouble(text, value));
    } catch (const vb::VbError&) {
        return vb::kFalse;
    }
}

} // namespace veltro
