#include "frontend/core/profile_draft.h"

#include "platform/ini/profile.h"
#include "platform/text/atomic_file.h"

namespace veltro {

ProfileDraft::ProfileDraft(std::string file, Start start, Values values)
    : file_(std::move(file)), values_(values) {
    if (file_.empty()) {
        return;
    }
    ok_ = start == Start::Empty || draft_.Load(file_);
}

void ProfileDraft::Write(const char* section, const char* key, const char* value) {
    const bool exact = values_ == Values::AsProfile || !value || ini::ReadsBack(value);
    if (ok_ && (!exact || !draft_.Write(section, key, value))) {
        ok_ = false;
        failedKey_ = std::string("[") + (section ? section : "") + "] " + (key ? key : "");
    }
}

void ProfileDraft::Write(const char* section, const char* key, const std::string& value) {
    // The whole text is checked: a NUL would cut the value that the draft is given as a C string.
    if (ok_ && value.find('\0') != std::string::npos) {
        ok_ = false;
        failedKey_ = std::string("[") + (section ? section : "") + "] " + (key ? key : "");
    }
    Write(section, key, value.c_str());
}

bool ProfileDraft::Commit() {
    // The finished content replaces the file in one rename, with the file's permissions kept.
    ok_ = ok_ && text::WriteFileAtomically(file_, draft_.Bytes());
    return ok_;
}

} // namespace veltro
