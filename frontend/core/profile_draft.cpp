/*
 * Builds the new content of a settings file in memory and puts it in place at the end. The flag
 * ok_ links the steps: the constructor sets it, Write needs it, and the first failure clears it
 * for good, so later writes do nothing and Commit leaves the disk alone. Callers can therefore
 * write a run of keys and look just at Commit's result.
 */
#include "frontend/core/profile_draft.h"

#include "platform/ini/profile.h"
#include "platform/text/atomic_file.h"

namespace veltro {

ProfileDraft::ProfileDraft(std::string file, Start start, Values values, ReadSize readSize)
    : file_(std::move(file)), values_(values), readSize_(readSize) {
    if (file_.empty()) {
        return;
    }
    ok_ = start == Start::Empty || draft_.Load(file_);
    if (!ok_) {
        refusalNote_ = text::NotAFileNote(file_);
    }
}

std::string ProfileDraft::KeyName(std::string_view section, std::string_view key) {
    std::string name;
    name.reserve(section.size() + key.size() + 3);
    name.append("[").append(section).append("] ").append(key);
    return name;
}

void ProfileDraft::Fail(const char* section, const char* key, std::uint32_t longest) {
    if (ok_) {
        ok_ = false;
        failedKey_ = KeyName(section ? section : "", key ? key : "");
        failedLongest_ = longest;
    }
}

bool ProfileDraft::Takes(std::string_view section, std::string_view key, std::string_view value,
                         Values values, ReadSize readSize, std::uint32_t* longest) {
    if (longest) {
        *longest = 0;
    }
    if (!ini::Writable(section, key, value) || (values == Values::Exact && !ini::ReadsBack(value))) {
        return false;
    }
    if (readSize) {
        const std::uint32_t size = readSize(section, key);
        // Size 0 is tested first: size - 1 is unsigned and would wrap to 4294967295, letting any
        // length pass. A size of 255 takes 254 bytes.
        if (size == 0 || value.size() > size - 1) {
            if (longest) {
                *longest = size > 0 ? size - 1 : 0;
            }
            return false;
        }
    }
    return true;
}

void ProfileDraft::Write(const char* section, const char* key, const char* value) {
    if (!ok_) {
        return;
    }
    std::uint32_t longest = 0;
    // A null pointer must not reach Takes, whose string_view parameters cannot be built from one;
    // it goes on to the draft as it is.
    if (section && key && value && !Takes(section, key, value, values_, readSize_, &longest)) {
        Fail(section, key, longest);
        return;
    }
    if (!draft_.Write(section, key, value)) {
        Fail(section, key);
    }
}

void ProfileDraft::Write(const char* section, const char* key, const std::string& value) {
    // The whole text is checked: a NUL would cut the value that the draft is given as a C string.
    std::uint32_t longest = 0;
    if (ok_ && section && key && !Takes(section, key, value, values_, readSize_, &longest)) {
        Fail(section, key, longest);
    }
    // After a refusal above, this call returns at once, since Fail has cleared ok_.
    Write(section, key, value.c_str());
}

bool ProfileDraft::Commit() {
    // The finished content replaces the file in one rename, with the file's permissions kept.
    ok_ = ok_ && text::WriteFileAtomically(file_, draft_.Bytes(), &refusalNote_);
    return ok_;
}

} // namespace veltro
