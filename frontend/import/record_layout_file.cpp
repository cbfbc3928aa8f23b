/*
 * Reads and writes record layout files and recognises paths that name the default layouts. Read
 * splits lines into items without checking their values, and Format joins them again for Write,
 * which replaces the file through an atomic writer. The path tests bring both sides to one normal
 * form before comparing, and the protecting test also asks the file system whether two paths are
 * the same file. Stored paths are converted on entry, by ReadablePath for reading and
 * FileSystemPath for writing and comparing.
 */
#include "frontend/import/record_layout_file.h"

#include "platform/text/atomic_file.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace veltro {

namespace fs = std::filesystem;

RecordLayoutRead RecordLayoutFile::Read(std::string_view storedPath, int maxFields) {
    RecordLayoutRead result;
    std::vector<std::string> lines; // none from a data file or a file that never ends
    switch (text::ReadAllLines(text::ReadablePath(storedPath), lines, text::LineEnds::Any)) {
    case text::WholeRead::NotOpened:
        result.status = RecordLayoutRead::Status::NotFound;
        return result;
    case text::WholeRead::Failed:
    case text::WholeRead::TooLarge:
        result.status = RecordLayoutRead::Status::ReadFailed;
        break;
    case text::WholeRead::Whole:
        break;
    }
    int lineNumber = 0;
    for (const std::string_view line : lines) {
        ++lineNumber;
        RecordLayoutItem item;
        std::string* cells[] = {&item.name, &item.start, &item.length};
        int field = 0;
        size_t from = 0;
        // Runs once per field, including the last, which has no comma after it. "AGE,10,3" fills
        // all three cells and leaves field at 3; "AGE,,3" leaves start empty; "AGE,10,3," counts a
        // fourth, empty field. Blanks and quotes are kept as ordinary characters.
        for (;;) {
            const size_t comma = line.find(',', from);
            const std::string_view part =
                line.substr(from, comma == std::string_view::npos ? line.npos : comma - from);
            if (field < 3)
                *cells[field] = part;
            ++field;
            if (comma == std::string_view::npos)
                break;
            from = comma + 1;
        }
        // Fields past the third are counted though not stored, which makes this test possible. The
        // offending line adds no item.
        if (maxFields > 0 && field > maxFields) {
            result.status = RecordLayoutRead::Status::TooManyFields;
            result.failedLine = lineNumber;
            return result;
        }
        result.items.push_back(std::move(item));
    }
    return result;
}

// Nothing is quoted or escaped, so a comma inside a value shifts the fields on reading: the name
// "A,B" with 1 and 2 is written as "A,B,1,2" and comes back as name A, start B, length 1.
std::string RecordLayoutFile::Format(std::span<const RecordLayoutItem> items) {
    std::string bytes;
    for (const RecordLayoutItem& item : items) {
        bytes += item.name;
        bytes += ',';
        bytes += item.start;
        bytes += ',';
        bytes += item.length;
        bytes += "\r\n";
    }
    return bytes;
}

bool RecordLayoutFile::Write(std::string_view storedPath, std::span<const RecordLayoutItem> items,
                             std::string* reason) {
    const std::string path = text::FileSystemPath(storedPath);
    auto fail = [&](std::string why) {
        if (reason)
            *reason = std::move(why);
        return false;
    };
    if (path.empty())
        return fail("it names no file on this system");
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return fail("it is a folder");
    text::AtomicFileWriter writer;
    // Cleared so that a value left by an earlier call is not reported as the reason; if it is
    // still 0 after a failure, the general text is used.
    errno = 0;
    // A name that is no regular file (a device, a named pipe) is never replaced: the writer says what it is.
    if (!writer.Open(path))
        return fail(writer.Refused() ? writer.Error()
                    : errno          ? std::strerror(errno)
                                     : "the folder cannot be written");
    writer.Write(Format(items));
    errno = 0;
    // The write counts as done only once Commit succeeds.
    if (!writer.Commit())
        return fail(writer.Refused() ? writer.Error()
                    : errno          ? std::strerror(errno)
                                     : "the file cannot be written");
    return true;
}

std::string DefaultLayoutFileName(int version) {
    return "NAACCR" + std::to_string(version) + "DEFAULT.txt";
}

std::string DefaultLayoutPath(int version) {
    return text::ProgramFolder() + "/" + DefaultLayoutFileName(version);
}

namespace {

// weakly_canonical resolves the part of the path that exists and tidies the rest, so a file not
// yet created can be compared too. On an error the path is only tidied as text, which removes "."
// and ".." without following links.
fs::path Normal(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::path(path).lexically_normal() : p;
}

// The default of `version` that the path names by place and name (letter case aside).
bool NamesDefault(const fs::path& normal, int version) {
    // Letter case is ignored for the file name only; the folder must equal the program folder
    // exactly in its normal form.
    return normal.parent_path() == Normal(text::ProgramFolder()) &&
           vb::UCaseAscii(normal.filename().string()) == vb::UCaseAscii(DefaultLayoutFileName(version));
}

} // namespace

bool IsDefaultLayoutPath(std::string_view storedPath) {
    const std::string path = text::FileSystemPath(storedPath);
    if (path.empty())
        return false;
    const fs::path normal = Normal(path);
    for (int v = kFirstDefaultLayoutVersion; v <= kLastDefaultLayoutVersion; ++v) {
        if (NamesDefault(normal, v))
            return true;
    }
    return false;
}

bool IsProtectedLayoutPath(std::string_view storedPath) {
    const std::string path = text::FileSystemPath(storedPath);
    if (path.empty())
        return false;
    const fs::path normal = Normal(path);
    // Ends at 11 where IsDefaultLayoutPath goes on to 12, so the version 12 path counts as a
    // default but is not protected.
    for (int v = kFirstDefaultLayoutVersion; v <= 11; ++v) {
        if (NamesDefault(normal, v))
            return true;
        std::error_code ec;
        std::string stored = "\\";
        stored += DefaultLayoutFileName(v);
        const std::string installed = text::ReadablePath(stored);
        // Catches a link with another name or place that leads to the installed default, which the
        // name test misses. When a file is absent this does not match, which is why the name is
        // tested first.
        if (fs::equivalent(path, installed, ec) && !ec)
            return true;
    }
    return false;
}

std::string MissingDefaultLayoutMessage(std::string_view fileName) {
    return std::string(fileName) + " is not in " + text::ProgramFolder() +
           ". It comes from the NAACCR data standard; a registry puts it there.";
}

} // namespace veltro
