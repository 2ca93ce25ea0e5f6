/*
 * Looks for new releases in the version catalogue and brings firmware images and the application's
 * installer onto this computer. check() reads the catalogue on the database link and hands the
 * entries to downloadImages(), which fetches on the FTP link and writes the list that loadCache()
 * reads back. downloadInstaller() is a separate path that ends with a verified copy to start. The
 * work given to a link holds copies of what it needs and never `this`; only the finishing
 * callbacks touch members and emit results.
 */
#include "firmware/UpdateService.h"

#include "base/FileNames.h"
#include "cloud/DatabaseLink.h"
#include "firmware/FtpLink.h"
#include "firmware/ReleaseDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

UpdateService::UpdateService(DatabaseLink& db, const DeploymentConfig& config, int ownVersion, QObject* parent)
    : QObject(parent), m_db(db), m_ftp(std::make_unique<FtpLink>(config.ftp)), m_publisherKey(config.update.publisherKey),
      m_ownVersion(ownVersion)
{
    m_folder = folderFor(config);
}

QString UpdateService::folderFor(const DeploymentConfig& config)
{
    // The configured folder wins; without one it is the user's application data folder. Images,
    // installers and the saved lists all live under it.
    return config.update.folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : config.update.folder;
}

// Defined here, where FtpLink is a complete type, because the unique_ptr has to be able to delete
// it.
UpdateService::~UpdateService() = default;

QString UpdateService::imagePath(const QString& catalogueName) const
{
    const QString local = Catalogue::localName(catalogueName);
    // An unusable name has to stay empty: filePath() of an empty name would give the folder
    // itself. downloadInstaller() uses this path too and tests for empty.
    return local.isEmpty() ? QString() : QDir(m_folder).filePath(local);
}

QString UpdateService::cachePath(const QString& account) const
{
    return cachePath(m_folder, account);
}

QString UpdateService::cachePath(const QString& folder, const QString& account)
{
    // The list without an account lies directly in the folder and is the one loadCache() falls
    // back to. An account's own list lies in a subfolder, which downloadImages() creates before
    // writing.
    if (account.isEmpty())
        return QDir(folder).filePath(FirmwareCache::fileName);
    return QDir(folder).filePath(FileNames::accountFileName(account) + u'/' + FirmwareCache::fileName);
}

void UpdateService::check(const QString& account, int firmwareNumber, const QString& wifiVersion)
{
    const std::optional<int> generation = Catalogue::generationFor(firmwareNumber);
    // A call during a running check is dropped without a signal; the running one still reports its
    // own end.
    if (m_checking)
        return;
    if (!generation) {
        emit checkFinished(false, std::nullopt); // no generation: nothing to read
        return;
    }
    // Stays set across both links, from here until the catalogue read fails or the download's
    // callback runs. A new way out in between must clear it, or no later check would start.
    m_checking = true;
    m_db.post(
        this, [g = *generation](DbSession& db) { return Catalogue::read(db, g); },
        [this, account, firmwareNumber, wifiVersion](Catalogue::Read read) {
            // Sent for a failed read as well, so receivers must look at `ok` themselves.
            emit catalogueRead(read);
            if (!read.ok) {
                m_checking = false;
                emit checkFinished(false, Bilingual{QStringLiteral("Nie można odczytać katalogu wersji: ") + read.error,
                                                    QStringLiteral("The version catalogue cannot be read: ") + read.error});
                return;
            }
            const Catalogue::Entries& e = read.entries;
            // Joins what the caller knows about the unit (firmware number, Wi-Fi version) with
            // what the catalogue offers. It is only written to disk once the images have arrived.
            FirmwareCache::Data cache;
            cache.firmwareNumber = firmwareNumber;
            cache.newVersion = e.newVersion;
            cache.versionName = e.versionName;
            cache.installerFile = e.installerFile;
            cache.firmware = e.firmware;
            cache.wifiVersion = wifiVersion;
            cache.newFunctions = e.newFunctions;
            downloadImages(account, cache, e);
        });
}

void UpdateService::downloadImages(const QString& account, const FirmwareCache::Data& cache, const Catalogue::Entries& entries)
{
    const QString folder = m_folder;
    const QString cacheFile = cachePath(account);
    // The first entry is taken as it is, and an empty second or third one is skipped: names "a",
    // "" and "c" give the list "a", "c".
    QStringList files{entries.firmware[0].file};
    for (size_t r = 1; r < 3; ++r)
        if (!entries.firmware[r].file.isEmpty())
            files << entries.firmware[r].file;
    // Progress travels through the FTP worker, which outlives the download: this service may go first.
    auto progress = m_ftp->relay<QString, qint64, qint64>(
        this, [this](const QString& file, qint64 received, qint64 total) { emit downloadProgress(file, received, total); });
    // Stops at the first problem. If the second of three images fails, the first has already been
    // replaced by its new verified pair, the third is not tried and the list is not written.
    m_ftp->post(
        this,
        [folder, cacheFile, cache, files, progress, key = m_publisherKey](FtpSession& ftp) -> std::optional<Bilingual> {
            QDir().mkpath(folder);
            for (const QString& file : files) {
                const QString local = Catalogue::localName(file);
                if (local.isEmpty())
                    return Catalogue::unusableName(file);
                // The image and its manifest replace the pair on disk only together and checked:
                // a file kept here is always one the unit may be sent.
                const auto fetched = ReleaseDownload::fetchPair(ftp, file, QDir(folder).filePath(local), key,
                                                                ReleaseSignature::Kind::UnitImage,
                                                                [&](qint64 received, qint64 total) { progress(local, received, total); });
                if (fetched.problem)
                    return fetched.problem;
            }
            // Last: the list names only images that are on disk. (A failed download keeps the
            // previous list, whose images are still there.)
            QDir().mkpath(QFileInfo(cacheFile).absolutePath());
            QString error;
            if (!FirmwareCache::write(cacheFile, cache, &error))
                return Bilingual{QStringLiteral("Nie można zapisać pliku ") + cacheFile + QStringLiteral(": ") + error,
                                 QStringLiteral("Cannot write ") + cacheFile + QStringLiteral(": ") + error};
            return std::nullopt;
        },
        [this, newer = entries.newVersion > m_ownVersion](std::optional<Bilingual> problem) {
            // Cleared before the signal, so that a receiver may start the next check straight
            // away. `newer` concerns the application, not the images, and is reported even when a
            // download failed.
            m_checking = false;
            emit checkFinished(newer, problem);
        });
}

// Answers through cacheLoaded(), with nullopt when neither the account's list nor the shared one
// can be read. An account's list that was read wins even if it is empty.
void UpdateService::loadCache(const QString& account)
{
    const QString path = cachePath(account);
    const QString shared = cachePath(QString());
    m_ftp->post(
        this,
        [path, shared](FtpSession&) { // file work, on the same worker
            const auto own = FirmwareCache::readLines(path);
            return own ? own : FirmwareCache::readLines(shared);
        },
        [this](std::optional<QStringList> lines) { emit cacheLoaded(lines); });
}

// Fetches the pair, refuses an older version, then makes the copy to start. Each outcome arrives
// through installerReady(); the path is empty when there is nothing to start.
void UpdateService::downloadInstaller(const QString& remoteName)
{
    const QString local = imagePath(remoteName);
    const QString folder = m_folder;
    const QString key = m_publisherKey;
    auto progress = m_ftp->relay<qint64, qint64>(this, [this](qint64 received, qint64 total) { emit installerProgress(received, total); });
    struct Result
    {
        QString path; // the copy to start
        // What an unusable name reports, since nothing has been fetched or checked by then.
        ReleaseSignature::Verdict verdict = ReleaseSignature::Verdict::Unreadable;
        std::optional<Bilingual> problem;
    };
    m_ftp->post(
        this,
        [remoteName, local, folder, key, progress, own = m_ownVersion](FtpSession& ftp) {
            Result r;
            QDir().mkpath(folder);
            if (local.isEmpty()) {
                r.problem = Catalogue::unusableName(remoteName);
                return r;
            }
            const auto fetched = ReleaseDownload::fetchPair(ftp, remoteName, local, key, ReleaseSignature::Kind::Installer, progress);
            r.verdict = fetched.check.verdict;
            // Past this test the verdict is Good, and Good is given only with a parsed manifest,
            // so the manifest can be dereferenced below.
            if (fetched.problem) {
                r.problem = fetched.problem;
                return r;
            }
            // No going back to an older program, whatever the catalogue says.
            if (fetched.check.manifest->version < own) {
                // The verdict stays Good here because the signature is in order: receivers must go
                // by the problem or the empty path. With 209 installed, 208 is refused, while 209
                // may be installed again.
                r.problem = ReleaseSignature::olderInstallerRefusal(fetched.check.manifest->version, own);
                return r;
            }
            ReleaseSignature::Check copied;
            r.path = ReleaseDownload::privateCopy(local, key, copied, r.problem);
            // The verdict on the copy replaces that on the download, since the copy is what gets
            // started. If the copy fails before its check, this is Unreadable.
            r.verdict = copied.verdict;
            return r;
        },
        [this](Result r) { emit installerReady(r.path, r.verdict, r.problem); });
}
