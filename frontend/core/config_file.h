#pragma once

#include "frontend/core/match_setting.h"

#include <cstdint>
#include <string>
#include <string_view>

// Configuration files (*.cfg): one linkage or deduplication configuration as INI text, written and read
// key by key through the profile functions. Paths are stored paths ("\" separators; a leading "\" is the
// program folder); names below the program folder match without regard to case.
namespace veltro {

// A value that WriteConfigFile refused because it would not read back as written.
struct RefusedValue {
    std::string key;           // as "[section] key"; empty when no value was refused
    std::uint32_t longest = 0; // when the value is longer than a read of the key gives back: that length
    // When the file's name is no regular file (a device, a named pipe...), which is never replaced: what a
    // message naming it adds (": it is a named pipe, not a regular file").
    std::string fileNote = {};
};

// Writes the whole of `settings` into the configuration file `path`, with the sections, keys and order of
// the format. The file is built beside the old one and renamed over it only when complete: on false
// (folder missing or not writable, disk full, a name the platform refuses, a value that would not read
// back) the old file is untouched, and callers must not report the configuration as saved. The database
// password is never written. When a value cannot be written so as to read back the same (a line break or
// NUL in it, blanks or enclosing quotes around it, more bytes than ReadConfigFile reads of its key),
// `refused`, when given, names it.
bool WriteConfigFile(const std::string& path, const MatchSetting& settings, RefusedValue* refused = nullptr);
// The same for the current settings, gMatchSetting.
bool WriteConfigFile(const std::string& path, RefusedValue* refused = nullptr);
// Whether WriteConfigFile stores `value` as the value of [section] key so that it reads back equal: the
// rule it applies to every value it writes (no line break or NUL in it, no blanks or quotes around it, no
// more bytes than ReadConfigFile reads of the key). When it does not, `refused`, when given, names the key
// and the length as WriteConfigFile would.
bool StoresConfigValue(std::string_view section, std::string_view key, std::string_view value,
                       RefusedValue* refused = nullptr);
// The message a window shows in place of its "could not be saved." when WriteConfigFile refused a value;
// empty when it refused none. Short enough for a status box's line.
std::string UnsavedValueText(const RefusedValue& refused);
// What a window shows when WriteConfigFile(path) failed: UnsavedValueText when a value was refused, else
// "The configuration file <path> could not be saved." (saying what the name is when it is no regular file).
std::string UnsavedConfigText(const std::string& path, const RefusedValue& refused);

// The outcome of ReadConfigFile.
struct ConfigReadResult {
    enum class Status {
        Read,         // every key the file holds was read
        NotAvailable, // no file, or no [General] Deduplicating: the message was shown, startrow is 1
        BadNumber,    // a number key does not convert: see `section`, `key`, `value`, `message`
        NotAFile,     // a folder, a device or a named pipe, never opened: `message` says so
    };
    Status status = Status::Read;
    // For BadNumber: where reading stopped, the value found, the conversion's error (vb::kTypeMismatch
    // or vb::kOverflow) and a message for the user that names the file, the key and the value (bytes, as
    // the file holds them: show it through DisplayText).
    std::string section;
    std::string key;
    std::string value;
    int error = 0;
    std::string message;

    // True when the caller must not go on with the settings: reading stopped at a bad number, or the path
    // names no file that could be read.
    bool failed() const { return status == Status::BadNumber || status == Status::NotAFile; }
};

// Reads the configuration file `path` into `settings`. Only the properties whose keys the file holds
// change (absent start rows become 1, and an absent Subsetting of a database File 1 becomes false), so
// reading into the settings of an earlier configuration keeps its values for keys this file lacks.
// A missing file, or one without [General] Deduplicating, shows "The configuration file is not available;
// a blank configuration form will be created." through the dialog seam and gives NotAvailable. A number
// key that does not convert stops the reading there with BadNumber: properties read before it keep their
// new values, later ones are untouched; the caller shows `message` and opens nothing (an unattended run
// ends with a non-zero exit status). A path that is there but is no regular file (a named pipe would keep
// the reading waiting) is not opened: NotAFile, with a `message` naming it, and nothing read.
ConfigReadResult ReadConfigFile(const std::string& path, MatchSetting& settings);
// The same into the current settings, gMatchSetting.
ConfigReadResult ReadConfigFile(const std::string& path);
// Shows the `message` of a read that failed() through the dialog seam, and tells whether it did.
bool ShowConfigurationFailure(const ConfigReadResult& read);

} // namespace veltro
