#pragma once

// The library's network transfers on libcurl: the catalogue's HTTP GET and the package's FTP download. Both
// advance in steps of at most 10 ms, so that the caller can run the thread's events between them.

#include <functional>
#include <memory>
#include <string>

namespace qvupgrade {

// The error a request raises when no answer came (refused, unresolved, timed out): the description is
// libcurl's text.
constexpr int kResourceNotFound = -2146697211;

// GETs `url` (http or https, redirects followed) and returns the body, whatever the status. Runs the thread's
// events between the steps of its wait. Throws VbError(kResourceNotFound) when no answer came within 60 s,
// or when the body holds more than kLargestTextFile bytes (the transfer then ends there).
std::string FetchText(const std::string& url);

// The host of a site address ("http://host:port/path", or without the scheme); "" when it names none.
std::string HostOf(const std::string& siteAddress);
// The FTP port of the upgrade site: $QVUPGRADE_FTP_PORT when it holds a port number, else 21.
int FtpPort();
// The FTP URL of a file on a host: each byte of the path but the unreserved ones and "/" percent-encoded.
std::string FtpUrl(const std::string& host, int port, const std::string& remotePath);

// The state numbers a transfer reports.
enum TransferState { icError = 11, icResponseCompleted = 12 };

// The download control: fetches one remote file by FTP into a local file. The data goes to a temporary
// file beside the local file, which takes the local name only when the transfer completed, so a failed
// transfer leaves nothing. A connection or a server that stays silent for RequestTimeout seconds fails it.
class InternetTransfer {
public:
    InternetTransfer();
    ~InternetTransfer();
    InternetTransfer(const InternetTransfer&) = delete;
    InternetTransfer& operator=(const InternetTransfer&) = delete;

    int RequestTimeout = 15;
    std::string RemoteHost;
    int RemotePort = 21;
    // Called with icResponseCompleted or icError when a transfer ends.
    std::function<void(int State)> StateChanged;

    // "GET remote local": starts the transfer. A local file that cannot be made ends it at once in icError.
    void Execute(const std::string& remotePath, const std::string& localPath);
    // Advances the transfer (waiting up to 10 ms) and tells whether it still runs; the end fires
    // StateChanged.
    bool StillExecuting();
    // Stops a running transfer; its temporary file goes.
    void Cancel();
    // The text of the last error.
    const std::string& ResponseInfo() const { return responseInfo_; }

private:
    struct Job;
    void finish(bool ok, const std::string& error);

    std::unique_ptr<Job> job_;
    std::string responseInfo_;
};

} // namespace qvupgrade
