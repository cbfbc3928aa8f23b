#pragma once

#include "platform/ini/profile.h"

#include <cstdint>
#include <string>
#include <string_view>

// A settings file rewritten as a whole: the keys are written into a draft in memory with the profile
// functions' contract, and Commit puts the finished content in place of the file with one atomic rename.
// Until then the file is untouched, so a failure anywhere loses nothing.
namespace veltro {

class ProfileDraft {
public:
    // What the draft starts from.
    enum class Start { Empty, CopyOfFile };

    // Which values Write takes.
    enum class Values {
        AsProfile, // any the profile functions write, read back as their rules say
        Exact,     // only those that read back exactly as written (ini::ReadsBack)
    };

    // The size that the file's reader reads a key with, the terminating zero included.
    using ReadSize = std::uint32_t (*)(std::string_view section, std::string_view key);

    // Starts the draft of `file` (a file-system path): empty, or as a copy of `file` (empty when there is
    // none yet). ok() tells whether that worked. With `readSize`, a value longer than the read of its key
    // gives back (its size less one) fails as well.
    ProfileDraft(std::string file, Start start, Values values = Values::AsProfile,
                 ReadSize readSize = nullptr);
    ProfileDraft(const ProfileDraft&) = delete;
    ProfileDraft& operator=(const ProfileDraft&) = delete;

    // False once anything has failed: creating the draft, a Write, or Commit.
    bool ok() const { return ok_; }
    // Whether Write takes `value` as the value of [section] key, with `values` and `readSize` as a draft
    // made with them: false for a text that could not be read back as written (ini::Writable: a line break
    // or NUL in the value, "]" in the section, "=" in the key; with Values::Exact also blanks or quotes
    // around the value) or that is longer than `readSize` gives back; `longest`, when given, is then the
    // most bytes the key takes when the length was the reason, else 0.
    static bool Takes(std::string_view section, std::string_view key, std::string_view value, Values values,
                      ReadSize readSize, std::uint32_t* longest = nullptr);

    // WritePrivateProfileString into the draft; a failure is remembered and makes Commit fail. A value that
    // Takes refuses fails too, never written cut or changed.
    void Write(const char* section, const char* key, const char* value);
    void Write(const char* section, const char* key, const std::string& value);
    // A key as failedKey names it: "[section] key".
    static std::string KeyName(std::string_view section, std::string_view key);
    // The first key that could not be written, as "[section] key"; empty when none failed.
    const std::string& failedKey() const { return failedKey_; }
    // When that key failed for the length of its value: the most bytes it takes; else 0.
    std::uint32_t failedLongest() const { return failedLongest_; }

    // Replaces the file with the draft's content (one rename, the file's permissions kept). Returns false
    // when anything failed; the file is then as it was before. The draft goes with the object.
    bool Commit();
    // When the file could not be read or replaced because its name is no regular file (a device, a named
    // pipe...): what a message naming it adds (": it is a named pipe, not a regular file"); else empty.
    const std::string& refusalNote() const { return refusalNote_; }

private:
    // Remembers the first failure, of `section` and `key`.
    void Fail(const char* section, const char* key, std::uint32_t longest = 0);

    std::string file_;
    ini::ProfileDocument draft_;
    Values values_;
    ReadSize readSize_;
    bool ok_ = false;
    std::string failedKey_;
    std::uint32_t failedLongest_ = 0;
    std::string refusalNote_;
};

} // namespace veltro
