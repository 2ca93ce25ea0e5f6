#pragma once

#include "base/DeploymentConfig.h"

#include <QString>

#include <functional>
#include <optional>

// One FTP client (libcurl: passive mode, binary transfers). Blocking: it lives on the FTP
// worker thread. Transfers give up when the connection stalls, and when the thread is asked to
// stop. Encrypted as the endpoint says (FTPS, explicit TLS on the control and the data channels;
// with tls=required the password is sent only inside TLS, to a certificate that verifies).
class FtpSession
{
public:
    explicit FtpSession(FtpEndpoint endpoint);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    int connectTimeoutMs = 10000;
    int stallTimeoutMs = 30000; // a transfer that moves nothing this long fails

    // The server's SIZE answer for a file; nullopt when it has none (the error says why).
    std::optional<qint64> size(const QString& remote);

    // (received, total) bytes while a download runs; total is 0 when unknown.
    using Progress = std::function<void(qint64, qint64)>;
    // Fetches `remote` into `localPath`: its size first, then the file. The file arrives in a
    // temporary file beside it and replaces `localPath` only when complete and of the size the
    // server announced, so a failed download leaves the previous file as it was.
    bool download(const QString& remote, const QString& localPath, const Progress& progress = {});
    // The second half of download(): exactly `expected` bytes or nothing; a file that has grown
    // or shrunk since its size was asked, or a server that sends more than it announced, is
    // refused (the transfer stops at the first byte too many).
    bool fetch(const QString& remote, const QString& localPath, qint64 expected, const Progress& progress = {});

    QString lastError() const { return m_lastError; }
    // The last failure was the server saying the file is not there (not a lost server).
    bool lastFileWasMissing() const { return m_fileMissing; }

private:
    QString urlFor(const QString& remote) const;
    void reset();

    FtpEndpoint m_endpoint;
    void* m_curl = nullptr;
    QString m_lastError;
    bool m_fileMissing = false;
};
