#include "frontend/core/profile_draft.h"

#include "platform/ini/profile.h"
#include "platform/text/atomic_file.h"

#include <cstring>

namespace veltro {

ProfileDraft::ProfileDraft(std::string file, Start start) : file_(std::move(file)) {
    if (file_.empty()) {
        return;
    }
    ok_ = start == Start::Empty || draft_.Load(file_);
}

void ProfileDraft::Write(const char* section, const char* key, const char* value) {
    // A line break would end the value early and let the rest stand as keys or sections of their own
    // (file names may hold one here): such a value is refused, never written cut or changed.
    if (value && std::strpbrk(value, "\r\n")) {
        ok_ = false;
    }
    if (ok_ && !draft_.Write(section, key, value)) {
        ok_ = false;
    }
}

bool ProfileDraft::Commit() {
    // The finished content replaces the file in one rename, with the file's permissions kept.
    ok_ = ok_ && text::WriteFileAtomically(file_, draft_.Bytes());
    return ok_;
}

} // namespace veltro
