/*
 * Moves data over the network with libcurl in small steps, so that the calling thread can run its
 * events between them. One easy handle inside a multi handle does the work: once started, repeated
 * stepping drives it, and the write callbacks run inside those steps on the same thread. The text
 * fetch loops here until the body is in memory. The FTP download keeps its state in a heap job and
 * leaves the loop to its caller, who has to go on asking whether it still runs, since nothing
 * moves otherwise. A finished job is dropped before its end is reported.
 */
#include "upgrade/check/transfer.h"

#include "platform/text/atomic_file.h"
#include "platform/text/line_reader.h"
#include "platform/text/vb_values.h"
#include "upgrade/check/mod_general.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace qvupgrade {

namespace {

// libcurl's global set-up must come before its other calls; call_once makes a second thread wait
// until the first has finished it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One libcurl transfer driven step by step through a multi handle.
class CurlRun {
public:
    CurlRun() {
        GlobalInit();
        easy_ = curl_easy_init();
        multi_ = curl_multi_init();
        if (!easy_ || !multi_) {
            throw veltro::vb::VbError(veltro::vb::kOutOfMemory);
        }
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
        // The code runs inside a host's process, so libcurl must not use signals for its timeouts.
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    }
    ~CurlRun() {
        if (added_) {
            // An easy handle has to leave its multi handle before either is cleaned up.
            curl_multi_remove_handle(multi_, easy_);
        }
        curl_easy_cleanup(easy_);
        curl_multi_cleanup(multi_);
    }
    // libcurl holds the address of error_, and both handles have one owner; a copy would free them
    // twice.
    CurlRun(const CurlRun&) = delete;
    CurlRun& operator=(const CurlRun&) = delete;

    CURL* easy() { return easy_; }
    void Start() {
        // When adding fails, added_ stays false: Step then ends at once, and Succeeded tells the
        // failure from result_.
        added_ = curl_multi_add_handle(multi_, easy_) == CURLM_OK;
        if (!added_) {
            result_ = CURLE_FAILED_INIT;
        }
    }
    // Advances the transfer, waiting at most 10 ms for the network; false once it has ended.
    bool Step() {
        if (!added_ || done_) {
            return false;
        }
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi_, &running);
        // With one handle attached, running is 1 or 0. The poll returns early when data arrives,
        // so a busy transfer does not lose 10 ms a step.
        if (mc == CURLM_OK && running > 0) {
            curl_multi_poll(multi_, nullptr, 0, 10, nullptr);
            return true;
        }
        done_ = true;
        // The multi code tells whether the driving worked; how the transfer itself ended comes in
        // its DONE message, which replaces this value.
        result_ = mc == CURLM_OK ? CURLE_OK : CURLE_FAILED_INIT;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                result_ = msg->data.result;
            }
        }
        return false;
    }
    bool Succeeded() const { return result_ == CURLE_OK; }
    // error_ can be empty after a failure, hence the general text for the code as a fallback.
    std::string ErrorText() const { return error_[0] ? std::string(error_) : curl_easy_strerror(result_); }

private:
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    char error_[CURL_ERROR_SIZE] = {};
    bool added_ = false;
    bool done_ = false;
    CURLcode result_ = CURLE_OK;
};

// A text fetched whole: no larger than a text file read whole may be, so that a site that sends without end
// cannot fill the memory.
struct FetchedText {
    std::string body;
    bool tooLarge = false;
};

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
    auto& text = *static_cast<FetchedText*>(target);
    const size_t total = size * count;
    // Tested before the append, so body stays within the limit; a body of exactly that size is
    // still accepted.
    if (text.body.size() + total > veltro::text::kLargestTextFile) {
        text.tooLarge = true;
        return 0; // libcurl ends the transfer with a write error
    }
    text.body.append(data, total);
    return total;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* writer) {
    const size_t total = size * count;
    auto& out = *static_cast<veltro::text::AtomicFileWriter*>(writer);
    out.Write(std::string_view(data, total));
    return out.Failed() ? 0 : total; // 0: libcurl ends the transfer with a write error
}

} // namespace

std::string FetchText(const std::string& url) {
    // Declared before run, so that it outlives the handle that holds its address.
    FetchedText text;
    CurlRun run;
    curl_easy_setopt(run.easy(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(run.easy(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(run.easy(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(run.easy(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(run.easy(), CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(run.easy(), CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(run.easy(), CURLOPT_WRITEDATA, &text);
    run.Start();
    while (run.Step()) {
        PumpEvents();
    }
    // Looked at first: the refused block also fails the transfer, and libcurl's own text would
    // speak of a write error instead of the size.
    if (text.tooLarge) {
        throw veltro::vb::VbError(kResourceNotFound,
                                  url + " holds more than " +
                                      std::to_string(veltro::text::kLargestTextFile >> 20) +
                                      " MiB, far more than a catalogue");
    }
    if (!run.Succeeded()) {
        throw veltro::vb::VbError(kResourceNotFound, run.ErrorText());
    }
    return text.body;
}

std::string HostOf(const std::string& siteAddress) {
    GlobalInit();
    const std::string url =
        siteAddress.find("://") == std::string::npos ? "http://" + siteAddress : siteAddress;
    std::string host;
    if (CURLU* u = curl_url()) {
        char* part = nullptr;
        if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
            host = part;
        }
        curl_free(part);
        curl_url_cleanup(u);
    }
    return host;
}

int FtpPort() {
    const char* text = std::getenv("QVUPGRADE_FTP_PORT");
    if (!text || !*text) {
        return 21;
    }
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // The whole text must be a number: "2121" gives 2121, while "21x", "0" and "70000" give 21.
    return (*end == '\0' && port > 0 && port <= 65535) ? static_cast<int>(port) : 21;
}

std::string FtpUrl(const std::string& host, int port, const std::string& remotePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string path;
    // The unsigned type keeps bytes above 127 positive, as isalnum and the index into hex need. A
    // blank is 0x20, so its halves 2 and 0 give "%20": "pub/a b.zip" becomes "pub/a%20b.zip".
    for (const unsigned char c : remotePath) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            path += static_cast<char>(c);
        } else {
            path += '%';
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    return "ftp://" + host + ":" + std::to_string(port) + "/" + path;
}

struct InternetTransfer::Job {
    CurlRun run;
    veltro::text::AtomicFileWriter file; // the package, in place once the transfer has ended well
    std::string localPath;
};

InternetTransfer::InternetTransfer() = default;

InternetTransfer::~InternetTransfer() {
    Cancel();
}

// Replaces a running transfer without a StateChanged for the old one, as Cancel reports nothing.
// The data flows later, in the StillExecuting calls.
void InternetTransfer::Execute(const std::string& remotePath, const std::string& localPath) {
    Cancel();
    auto job = std::make_unique<Job>();
    job->localPath = localPath;
    errno = 0;
    if (!job->file.Open(localPath)) {
        finish(false, "cannot create " + localPath + ": " + job->file.Error());
        return;
    }
    CURL* easy = job->run.easy();
    const std::string url = FtpUrl(RemoteHost, RemotePort, remotePath);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(RequestTimeout));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(RequestTimeout));
    // A data connection that goes silent ends the transfer as well.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than 1 byte per second over this time counts as silence. There is no limit on the whole
    // transfer, so a large package may take long.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(RequestTimeout));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteToFile);
    // The writer lives in the heap job, so its address stays valid when job moves into job_ below.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job->file);
    job->run.Start();
    job_ = std::move(job);
}

bool InternetTransfer::StillExecuting() {
    if (!job_) {
        return false;
    }
    if (job_->run.Step()) {
        return true;
    }
    if (!job_->run.Succeeded()) {
        // ErrorText returns a string of its own, so the text outlives the job that finish
        // destroys.
        finish(false, job_->run.ErrorText());
        return false;
    }
    Job& job = *job_;
    // Cleared so that an older error is not taken for Commit's; if Commit fails and sets none, EIO
    // stands in.
    errno = 0;
    if (!job.file.Commit()) {
        finish(false, "cannot write " + job.localPath + ": " + std::strerror(errno ? errno : EIO));
        return false;
    }
    finish(true, {});
    return false;
}

void InternetTransfer::Cancel() {
    if (!job_) {
        return;
    }
    job_->file.Discard();
    job_.reset();
}

// The job goes and the error text is stored before the handler runs, so a handler can read
// ResponseInfo or start the next transfer. Success leaves the earlier error text as it was.
void InternetTransfer::finish(bool ok, const std::string& error) {
    Cancel();
    if (!ok) {
        responseInfo_ = error;
    }
    if (StateChanged) {
        StateChanged(ok ? icResponseCompleted : icError);
    }
}

} // namespace qvupgrade
