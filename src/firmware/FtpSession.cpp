#include "firmware/FtpSession.h"

#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

// libcurl's words for the two refusals that matter to a user, said plainly.
QString describe(CURLcode rc)
{
    switch (rc) {
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("the server's certificate is not trusted");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("the server offers no encryption ([ftp] tls=required)");
    default:
        return QString::fromUtf8(curl_easy_strerror(rc));
    }
}

CURL* handle(void* p)
{
    return static_cast<CURL*>(p);
}

// State shared by fetch() and its two callbacks during one curl_easy_perform. The pointers are
// borrowed from fetch() and must not be used after it returns.
struct Download
{
    QSaveFile* file = nullptr;
    const FtpSession::Progress* progress = nullptr;
    qint64 expected = 0;
    qint64 written = 0;
    qint64 reported = -1;
    bool writeFailed = false;
    bool tooLong = false;
};

size_t discard(char*, size_t size, size_t count, void*)
{
    // libcurl takes any other count as a write error and would end the size query.
    return size * count;
}

size_t writeChunk(char* data, size_t size, size_t count, void* user)
{
    auto* d = static_cast<Download*>(user);
    const qint64 bytes = static_cast<qint64>(size * count);
    // Tested before writing, so no byte of an oversized chunk reaches the file: with 1000 expected
    // and 900 written, a chunk of 200 is refused whole.
    if (d->written + bytes > d->expected) {
        d->tooLong = true;
        return 0; // more than announced: not the file whose size was asked
    }
    d->written += bytes;
    if (d->file->write(data, bytes) != bytes) {
        // libcurl reports only a general write error for a short count; the flag lets fetch() give
        // the file's own reason.
        d->writeFailed = true;
        return 0; // ends the transfer
    }
    return size * count;
}

int transferInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    // libcurl calls this on the thread that runs the transfer, also while no data arrives, so an
    // interruption is noticed on a stalled connection too. A non-zero result ends the transfer.
    if (QThread::currentThread()->isInterruptionRequested())
        return 1; // the program is ending: abort
    auto* d = static_cast<Download*>(user);
    // At most one update per 16 KiB (and the last one), so the window is not flooded.
    if (d->progress && *d->progress && (now - d->reported >= 16384 || (total > 0 && now == total && d->reported != now))) {
        // Remembered so that repeated calls at the final byte count do not report it again.
        d->reported = now;
        (*d->progress)(now, total);
    }
    return 0;
}

} // namespace

FtpSession::FtpSession(FtpEndpoint endpoint) : m_endpoint(std::move(endpoint))
{
    static std::once_flag once;
    // The global setup belongs to the process, not to a session, and call_once holds even if
    // sessions are created on different threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
}

FtpSession::~FtpSession()
{
    curl_easy_cleanup(handle(m_curl));
}

QString FtpSession::urlFor(const QString& remote) const
{
    QStringList parts;
    // Each element is encoded by itself, so slashes still separate folders while spaces, '#' and
    // '?' stay part of a name: "/a//b c.bin" becomes "a/b%20c.bin".
    for (const QString& part : remote.split(u'/', Qt::SkipEmptyParts))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    // The path goes in last, since a following arg() would take its "%20" for a placeholder.
    return QStringLiteral("ftp://%1:%2/%3").arg(m_endpoint.host).arg(m_endpoint.port).arg(parts.join(u'/'));
}

void FtpSession::reset()
{
    CURL* c = handle(m_curl);
    curl_easy_reset(c); // keeps the open connection for the next transfer
    const QByteArray user = m_endpoint.user.toUtf8();
    const QByteArray password = m_endpoint.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData()); // libcurl copies option strings
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // Explicit TLS (AUTH TLS, 1.2 or later, the certificate and its name verified) before the
    // user name and the password, and on every data channel; in clear only when the
    // configuration says tls=off.
    if (m_endpoint.tls == TlsMode::Required) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    } else {
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    }
    if (!m_endpoint.ca.isEmpty()) {
        const QByteArray ca = m_endpoint.ca.toLocal8Bit();
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(qMax(1, stallTimeoutMs / 1000)));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L); // binary: images arrive byte for byte
}

std::optional<qint64> FtpSession::size(const QString& remote)
{
    if (remote.isEmpty() || remote.split(u'/').contains(QStringLiteral(".."))) {
        m_lastError = QStringLiteral("not a file name: \"%1\"").arg(remote);
        return std::nullopt;
    }
    reset();
    CURL* c = handle(m_curl);
    const QByteArray url = urlFor(remote).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &discard); // the header lines libcurl makes up for FTP
    const CURLcode rc = curl_easy_perform(c);
    m_fileMissing = rc == CURLE_REMOTE_FILE_NOT_FOUND;
    curl_off_t length = -1;
    if (rc == CURLE_OK)
        curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (rc != CURLE_OK || length < 0) {
        m_lastError = rc != CURLE_OK ? QString(describe(rc) + QStringLiteral(": ") + remote)
                                     : QString(QStringLiteral("the server gave no size for ") + remote);
        return std::nullopt;
    }
    return static_cast<qint64>(length);
}

bool FtpSession::download(const QString& remote, const QString& localPath, const Progress& progress)
{
    const std::optional<qint64> expected = size(remote);
    // When no size is obtained nothing is fetched, and the error set by size() stands.
    return expected && fetch(remote, localPath, *expected, progress);
}

bool FtpSession::fetch(const QString& remote, const QString& localPath, qint64 expected, const Progress& progress)
{
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString() + QStringLiteral(": ") + localPath;
        return false;
    }
    reset();
    CURL* c = handle(m_curl);
    Download d;
    d.file = &file;
    d.progress = &progress;
    d.expected = expected;
    const QByteArray url = urlFor(remote).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeChunk);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &transferInfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &d);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // The size in the server's answer to RETR is not taken either: libcurl would stop reading
    // there and call a longer file complete. The transfer runs to the server's end of it, and
    // every byte past the one announced by SIZE fails it.
    curl_easy_setopt(c, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(expected));
    const CURLcode rc = curl_easy_perform(c);
    m_fileMissing = rc == CURLE_REMOTE_FILE_NOT_FOUND;
    if (d.tooLong || rc == CURLE_FILESIZE_EXCEEDED) {
        m_lastError = QStringLiteral("%1: more than the %2 bytes the server announced").arg(remote).arg(expected);
        file.cancelWriting();
        return false;
    }
    if (rc != CURLE_OK || d.writeFailed) {
        m_lastError = d.writeFailed ? file.errorString() : describe(rc);
        file.cancelWriting();
        return false;
    }
    if (file.size() != expected) {
        m_lastError = QStringLiteral("%1: %2 bytes arrived, the server announced %3").arg(remote).arg(file.size()).arg(expected);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_lastError = file.errorString() + QStringLiteral(": ") + localPath;
        return false;
    }
    if (progress)
        progress(expected, expected);
    return true;
}
