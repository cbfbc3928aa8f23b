#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The profile functions of INI files, with the contract of the Windows profile API:
// - section and key names match without regard to case (A-Z only);
// - a read returns the value with surrounding blanks removed (and one pair of enclosing quotes), or the
//   default when the file, the section or the key is absent, cut to the buffer size less one;
// - a write replaces a key in place, appends a new key to the end of its section and a new section to the
//   end of the file; a null key deletes the whole section, a null value deletes the key;
// - every other line of the file is kept byte for byte.
// `file` is a file-system path. A write goes to a temporary file in the same folder that is then renamed
// over the old one: a failed write returns false and leaves the old file as it was.
namespace veltro::ini {

// Copies the value into `buffer` (at most size - 1 bytes and a terminating zero) and returns the number of
// bytes copied, without the zero. A null `def` reads as "". With size 0 nothing is written and 0 returned.
std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                      std::uint32_t size, const std::string& file);

// The same read as a string: the value cut to `size` - 1 bytes.
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def,
                             std::uint32_t size, const std::string& file);

// Whether a section, key and value can be written so that they read back as they are: none holds CR, LF
// or NUL, the section no "]", the key no "=" and no leading "[". A null key or value (nullopt) passes.
bool Writable(std::string_view section, std::optional<std::string_view> key,
              std::optional<std::string_view> value);

// Whether a value reads back exactly as written: a read drops blanks and tabs around it and then one pair of
// enclosing quotes, so a value with such blanks or quotes comes back changed (the write itself succeeds).
bool ReadsBack(std::string_view value);

// Writes, replaces or deletes as described above. Returns false when the file cannot be read whole or
// written (the old file is then unchanged), when `section` is null, or when Writable refuses the texts.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file);

// The lines of one INI file in memory, read and written with the contract above. Writers that set many keys
// fill a document and save it once, instead of rewriting the file for every key.
class ProfileDocument {
public:
    ProfileDocument();
    ~ProfileDocument();
    ProfileDocument(ProfileDocument&&) noexcept;
    ProfileDocument& operator=(ProfileDocument&&) noexcept;

    // Reads `file`. A missing file gives an empty document and true; false (and an empty document) when it
    // exists but cannot be read whole. A byte-order mark at its start is kept for Bytes().
    bool Load(const std::string& file);
    // The value cut to `size` - 1 bytes, or `def` when the section or key is absent.
    std::string Get(std::string_view section, std::string_view key, std::string_view def,
                    std::uint32_t size) const;
    // Writes, replaces or deletes a key (null value) or a section (null key). False, with nothing changed,
    // when `section` is null or Writable refuses the texts.
    bool Write(const char* section, const char* key, const char* value);
    // The file's bytes: untouched lines as read, new lines ended by CR LF.
    std::string Bytes() const;

private:
    struct Lines;
    Lines* lines_;
};

} // namespace veltro::ini
