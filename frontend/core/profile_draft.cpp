#include "frontend/core/profile_draft.h"

#include "platform/ini/profile.h"
#include "platform/text/atomic_file.h"

#include <cstring>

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

void ProfileDraft::Fail(const char* section, const char* key, std::uint32_t longest) {
    if (ok_) {
        ok_ = false;
        failedKey_ = std::string("[") + (section ? section : "") + "] " + (key ? key : "");
        failedLongest_ = longest;
    }
}

void ProfileDraft::Write(const char* section, const char* key, const char* value) {
    const bool exact = values_ == Values::AsProfile || !value || ini::ReadsBack(value);
    if (ok_ && (!exact || !draft_.Write(section, key, value))) {
        Fail(section, key);
    }
    if (ok_ && value && readSize_ && section && key) {
        const std::uint32_t size = readSize_(section, key);
        if (size == 0 || std::strlen(value) > size - 1) {
            Fail(section, key, size > 0 ? size - 1 : 0);
        }
    }
}

void ProfileDraft::Write(const char* section, const char* key, const std::string& value) {
    // The whole text is checked: a NUL would cut the value that the draft is given as a C string.
    if (value.find('\0') != std::string::npos) {
        Fail(section, key);
    }
    Write(section, key, value.c_str());
}

bool ProfileDraft::Commit() {
    // The finished content replaces the file in one rename, with the file's permissions kept.
    ok_ = ok_ && text::WriteFileAtomically(file_, draft_.Bytes(), &refusalNote_);
    return ok_;
}

} // namespace veltro
