#pragma once

#include "platform/text/vb_values.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Splitting list values and records, counting fields and lines of data files, and path helpers.
// Texts are bytes; positions are 1-based and count bytes. Arrays that a helper fills are sized by the
// caller: the helper writes from index 0 up and, when the text holds more parts than the array, throws
// vb::VbError(kSubscriptOutOfRange) after filling the entries that fit. A delimiter is compared exactly;
// an empty delimiter is never found. Files are read as text lines ending at LF, CR LF or a lone CR; a
// path is a stored path ("\" separators, a leading "\" for the program folder; see program_paths.h).
namespace veltro {

// The most columns the delimited import splits a line into, and so the highest column number a description
// of a delimited file can name.
constexpr int kMaxDelimitedColumns = 601;

// Splits `text` at each delimiter into parts[0], parts[1], ... and returns the number of parts. A trailing
// delimiter gives an empty last part ("a;b;" gives 3); an empty text gives 0 and writes nothing.
int SplitText(std::string_view text, std::string_view delimiter, std::span<std::string> parts);
// What SplitText would return: delimiters + 1, or 0 for an empty text.
int CountFields(std::string_view text, std::string_view delimiter);
// SplitText, storing each part as a 16-bit whole number (banker's rounding). Throws VbError(kTypeMismatch)
// for a part that is not a number (an empty part included) and VbError(kOverflow) outside 16 bits; the
// parts before it are stored.
int SplitIntegers(std::string_view text, std::string_view delimiter, std::span<std::int16_t> numbers);
// fields[i] = the lengths[i] bytes of `record` from the 1-based starts[i], for i = 0 to n - 1 (shorter at
// the end of the record, empty past it). Throws VbError(kInvalidProcedureCall) for a start below 1 or a
// negative length; the fields before it are stored.
void SplitFixedWidth(std::string_view record, std::int32_t n, std::span<const std::int32_t> starts,
                     std::span<const std::int32_t> lengths, std::span<std::string> fields);
// Copies the fields (numbered from 1) of a delimited record whose numbers the selection lists in
// ascending order: out[k] = field selection[k], for the entries 0 to size - 2 of the selection (the last
// entry is a spare that is never read). A field selected several times is copied to each of its entries;
// entries whose field is never met keep their contents.
void SplitSelectedFields(std::string_view record, std::string_view delimiter,
                         std::span<const std::int16_t> selection, std::span<std::string> out);

// True (-1) when every examined line has as many fields (delimiters + 1) as the line at `startRow`:
// the next `lineCount` lines, or all of them when `lineCount` is 0 or less. Throws the file's error
// (VbError(kFileNotFound), ...) and VbError(kInputPastEndOfFile) when the file ends before `startRow`.
std::int16_t CountFileFields(const std::string& path, std::string_view delimiter, std::int32_t startRow,
                             std::int32_t lineCount);
// The longest line, in bytes, that the checks of a data file before a run read: a file whose first lines
// are longer (a file without line ends, a device that never ends) is refused after about twice that much,
// rather than read whole.
constexpr size_t kLongestCheckedLine = size_t{1} << 20;

// The number of fields (delimiters + 1) of the line after the first `startRow` lines (the first line when
// `startRow` is 1 or less); 0 for an empty line, a line longer than kLongestCheckedLine or any error. A
// missing file also shows "<path> is not found!" through the dialog seam, named as ShownDataFile names it.
// With `tooLong`, sets *tooLong when a line longer than kLongestCheckedLine was the reason for 0.
int CountHeadingFields(const std::string& path, std::string_view delimiter, std::int32_t startRow,
                       bool* tooLong = nullptr);
// The Run step's check that a delimited data file holds data: lines read of the first 21, less `startRow`
// (0 or below for short files), or 0 when the heading line has no fields, one of those lines is longer
// than kLongestCheckedLine, or on any error. A missing file shows "<path> is not found!" once (named as
// CountHeadingFields names it).
// With `tooLong`, sets *tooLong when a line longer than kLongestCheckedLine was the reason for 0.
std::int32_t CountDelimitedRows(const std::string& path, std::string_view delimiter, std::int32_t startRow,
                                bool* tooLong = nullptr);
// How a message, a status text or a standard-error line names the data file `path`, as UTF-8: as File 1's
// box shows a data file (ShownDataSource::Path), the values of password keys masked, since a data file may be
// named by a connection string left from a database; on one line, a tab or a line break as a blank.
std::string ShownDataFile(const std::string& path);
// True when the stored path names something that is there but is no regular file (a folder, a device, a
// named pipe): the checks before a run refuse it by this, never opening it.
bool IsStoredPathNotRegularFile(const std::string& path);
// What a check says of a stored path that is no regular file: "<path> is a named pipe, not a <what>",
// naming what it is (a folder, a device, a named pipe, a socket); a data file named as ShownDataFile names
// it.
std::string StoredPathNotRegularFileMessage(const std::string& path, std::string_view what = "data file");
// For the places that open a path a person chose, or that a stored file names: when the stored path is no
// regular file, shows StoredPathNotRegularFileMessage through the dialog seam and gives true, so that the
// caller opens nothing. False, showing nothing, for any other path (a missing one included: the caller's
// own check says that).
bool RefuseNotRegularFile(const std::string& path, std::string_view what = "data file");
// True when the stored path opens for reading as a regular file; it is opened and closed again. A folder, a
// device or a named pipe gives false without being opened.
bool FileOpensForReading(const std::string& path);
// What a recent-file item of the File menu says before it removes an entry whose file cannot be opened:
// "The file is not available and will be removed from the File menu", or, for a path that is there but is
// no regular file, that it is none (naming it as a `what`) and will be removed.
std::string UnavailableRecentFileMessage(const std::string& path, std::string_view what);
// Lines read of the first 101, less `startRow`; 0 when the first line is empty, the line length changes
// 52 times or more, or a line is longer than kLongestCheckedLine (the file does not look fixed width).
// Throws the file's error, and VbError(kInputPastEndOfFile) for an empty file.
std::int32_t CountFixedWidthRows(const std::string& path, std::int32_t startRow);
// The number of lines of the file (0 for an empty one). Throws the file's error.
std::int32_t CountFileLines(const std::string& path);

// The text before the last "\" or "/" of `path`; empty when it holds neither.
std::string FolderOfPath(std::string_view path);
// `path` with every "\" from its third character on turned into "/" ("C:\" gives "C:/"); the first two
// characters are kept as they are. A path without a "\" from its third character on is returned unchanged.
std::string SlashPath(std::string_view path);
// A path typed on the command line as a path that names the same file from any folder: a relative one is
// made whole from the current folder, in the file system's form as the open dialog gives it ("." parts
// dropped, ".." kept, so that a linked folder leads where it led). A path given whole (from "/", a stored
// path from "\", a drive-letter path) stays as it is, and so does any path when the current folder is gone.
std::string WholePath(std::string_view typed);
// A path that begins with "\" becomes the absolute path below the program folder in the platform's form
// (text::ProgramFolderPath) and gives 1 (the file is not tested). Any other path gives 0 when the file opens
// for reading, else 2. Never throws.
std::int16_t ResolveFilePath(std::string& path);
// True (-1) when the text is a number in the C locale ("12.5"), false (0) otherwise, the empty text
// included.
std::int16_t IsNumber(std::string_view text);

} // namespace veltro
