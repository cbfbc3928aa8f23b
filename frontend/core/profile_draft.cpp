#include "frontend/core/profile_draft.h"

#include "platform/ini/profile.h"
#include "platform/text/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace veltro {

namespace {

// The whole content of a file; a missing file reads as empty. False on any other failure.
bool ReadWhole(const std::string& file, std::string& bytes) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        return errno == ENOENT;
    }
    char chunk[8192];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        bytes.append(chunk, got);
    }
    bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

} // namespace

ProfileDraft::ProfileDraft(std::string file, Start start) : file_(std::move(file)) {
    if (file_.empty()) {
        return;
    }
    // Beside the file, so that the profile functions' own temporary files land in the same folder.
    std::string draft = file_ + ".tmp.XXXXXX";
    int fd = ::mkstemp(draft.data());
    if (fd < 0) {
        return;
    }
    draft_ = std::move(draft);
    std::string old;
    ok_ = start == Start::Empty || ReadWhole(file_, old);
    for (size_t done = 0; ok_ && done < old.size();) {
        ssize_t n = ::write(fd, old.data() + done, old.size() - done);
        ok_ = n > 0;
        done += ok_ ? static_cast<size_t>(n) : 0;
    }
    ok_ = ::close(fd) == 0 && ok_;
}

ProfileDraft::~ProfileDraft() {
    if (!draft_.empty()) {
        ::unlink(draft_.c_str());
    }
}

void ProfileDraft::Write(const char* section, const char* key, const char* value) {
    // A line break would end the value early and let the rest stand as keys or sections of their own
    // (file names may hold one here): such a value is refused, never written cut or changed.
    if (value && std::strpbrk(value, "\r\n")) {
        ok_ = false;
    }
    if (ok_ && !ini::WritePrivateProfileString(section, key, value, draft_)) {
        ok_ = false;
    }
}

bool ProfileDraft::Commit() {
    // The finished content replaces the file in one rename, with the file's permissions kept.
    std::string bytes;
    ok_ = ok_ && ReadWhole(draft_, bytes) && text::WriteFileAtomically(file_, bytes);
    return ok_;
}

} // namespace veltro
