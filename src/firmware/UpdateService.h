#pragma once

#include "base/Bilingual.h"
#include "base/DeploymentConfig.h"
#include "firmware/Catalogue.h"
#include "firmware/FirmwareCache.h"
#include "firmware/ReleaseSignature.h"

#include <QObject>

#include <memory>
#include <optional>

class DatabaseLink;
class FtpLink;

// The update check and the downloads: reads the version catalogue for the unit's controller
// generation, keeps it in the cache file, fetches the listed firmware images and the application
// installer. The database work goes through the database link, the files and FTP transfers through
// a worker of their own; results and progress come back as signals on the GUI thread.
class UpdateService : public QObject
{
    Q_OBJECT
public:
    UpdateService(DatabaseLink& db, const DeploymentConfig& config, int ownVersion, QObject* parent = nullptr);
    ~UpdateService() override;

    // The folder of the cache file and the images: writable by the user.
    QString folder() const { return m_folder; }
    // Where an image of the catalogue is kept; empty for a name that cannot be a file there.
    QString imagePath(const QString& catalogueName) const;
    // Each account's cache file is its own (its unit's firmware is in it); images are shared.
    QString cachePath(const QString& account) const;
    // Where the updates of `config` are kept, and an account's cache file there.
    static QString folderFor(const DeploymentConfig& config);
    static QString cachePath(const QString& folder, const QString& account);

    // Catalogue, image downloads and their signatures, then the account's cache file, for the
    // unit whose running firmware and Wi-Fi module version are given. Only for a logged-in
    // account. The cache file is written only when every image it lists is on disk.
    void check(const QString& account, int firmwareNumber, const QString& wifiVersion);
    bool isChecking() const { return m_checking; }

    // Reads the account's cache file's lines (cacheLoaded; nullopt when there is no file). A
    // cache written before files were kept per account is read when the account has none.
    void loadCache(const QString& account);

    // Fetches the application installer and its manifest, checks them, refuses an older program,
    // and makes the copy to start (installerReady: its path, empty when there is nothing to start).
    void downloadInstaller(const QString& remoteName);

signals:
    void catalogueRead(const Catalogue::Read& read);
    void downloadProgress(const QString& file, qint64 received, qint64 total);
    // The check is over: whether a newer application exists, and what went wrong, if anything.
    void checkFinished(bool newerApplication, const std::optional<Bilingual>& problem);
    void cacheLoaded(const std::optional<QStringList>& lines);
    void installerProgress(qint64 received, qint64 total);
    void installerReady(const QString& path, ReleaseSignature::Verdict verdict, const std::optional<Bilingual>& problem);

private:
    void downloadImages(const QString& account, const FirmwareCache::Data& cache, const Catalogue::Entries& entries);

    DatabaseLink& m_db;
    std::unique_ptr<FtpLink> m_ftp;
    QString m_folder;
    QString m_publisherKey;
    int m_ownVersion;
    bool m_checking = false;
};
