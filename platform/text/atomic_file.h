#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace veltro::text {

// Writes a file in place of an older one without ever leaving a half-written file: the bytes go to a
// temporary file in the same folder, which Commit() renames over the target. Until Commit() succeeds the
// old file (if any) is untouched; a writer destroyed without a successful Commit() removes its temporary
// file. The new file takes the old file's permissions, or the usual ones for a new file. A path that is a
// symbolic link writes the file it points to, and the link stays. A name that is there but is no regular
// file (a device, a named pipe, a socket, a folder) is never replaced: Open refuses it, and so does Commit
// should it have become one meanwhile; Error() then says what it is.
// The temporary file is named "<target's name>.tmp.<process id>.<six characters>"; where that would be too
// long a name for the folder's file system, the target's name is shortened to a prefix, "~" and sixteen hex
// digits of a hash of the whole name. It is held locked (flock) from its creation until it has been renamed
// or removed. A process killed before its rename leaves it behind: the next successful Commit of the same
// target removes such files that no writer holds locked, whatever process id they name (on a file system
// without working locks, only those whose process is gone). A large file goes
// to the disk on another thread while it is written, so that Commit's sync waits for little more than its
// tail; and a large old file is released on another thread once it is replaced, as freeing its blocks can
// take longer than writing the new one.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file for `path`. Returns false when the folder cannot be written. `mode`, when
    // not -1, gives the new file these permission bits instead.
    bool Open(const std::string& path, int mode = -1);
    bool IsOpen() const { return file_ != nullptr; }
    // Appends bytes; a failure is remembered and makes Commit() fail.
    void Write(std::string_view bytes);
    void Write(char c);
    // True once a write has failed.
    bool Failed() const { return failed_; }
    // Flushes, syncs and renames the temporary file over the target. Returns false on any earlier or present
    // failure, and then removes the temporary file and keeps the old one.
    bool Commit();
    // Removes the temporary file; the old file stays.
    void Discard();
    // The raw stream, for writers that format with fprintf; failures are caught by Commit().
    std::FILE* Stream() { return file_; }
    // Why the last Open or Commit failed, to follow the file's name in a message: "it is a named pipe, not
    // a regular file" for a name that is never replaced, else the system's words for the error. Empty when
    // neither failed.
    const std::string& Error() const { return error_; }
    // True when the last Open or Commit failed because the name is there but is no regular file.
    bool Refused() const { return refused_; }
    // ": " and Error() when Refused(), else empty: what a message that names the file adds after its name.
    std::string RefusalNote() const { return refused_ ? ": " + error_ : std::string(); }

private:
    // False, with Error() set, when the target is there but is no regular file.
    bool Replaceable();
    // Records `error` (an errno value; 0 for an unknown one) as Error() unless a reason is there already,
    // and leaves it in errno.
    void Fail(int error);
    void StartWriteBack();
    // Tells the write-back thread to end, and unless `wait` is false waits until it has.
    void StopWriteBack(bool wait = true);

    std::string path_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool refused_ = false;
    int writeError_ = 0; // errno of the write that failed
    std::string error_;
    std::uint64_t written_ = 0;  // bytes handed to the stream
    std::uint64_t unsynced_ = 0; // of them, bytes written since the write-back was last asked for

    // The write-back thread, started for a file that grows large; it syncs the file's data once it has grown
    // to `writeBackTo_`.
    std::thread writeBack_;
    std::mutex writeBackMutex_;
    std::condition_variable writeBackWake_;
    std::uint64_t writeBackTo_ = 0;
    bool writeBackStop_ = false;
};

// Writes `bytes` as the whole content of `path` through an AtomicFileWriter. `refusal`, when given, receives
// the writer's RefusalNote(): for a name that is no regular file, what a message naming it adds.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* refusal = nullptr);

// What a message that names `path` adds when the name (links followed) is there but is no regular file,
// which no writer replaces: ": it is a named pipe, not a regular file"; empty otherwise. The same as a
// writer's RefusalNote(), for callers that find out before they write.
std::string NotAFileNote(const std::string& path);

// The file `path` names once symbolic links at its end are followed (the last link's target may not exist
// yet): what a writer of `path` replaces, so that a link stays a link.
std::string FollowLinks(const std::string& path);

// Removes the temporary files that writers of `path` (links followed) left behind: those of the pattern
// above that no one holds locked (where locks do not work, those whose process is gone). Errors are ignored.
// Commit does this itself; a program that writes outside AtomicFileWriter's Commit calls it before it starts.
void RemoveStaleTemporaryFiles(const std::string& path);

} // namespace veltro::text
