/*
 * Brings a released file and its manifest from the FTP server onto the disk, and makes the copy of
 * an installer that is to be started. fetchPair() downloads both under temporary names, verifies
 * them through ReleaseSignature and then renames them into place; a step that fails removes the
 * temporary files and returns with the problem set. privateCopy() works on a pair already on disk
 * and verifies it again while copying. The two share no state but that pair.
 */
#include "firmware/ReleaseDownload.h"

#include "firmware/FtpSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace ReleaseDownload {

namespace {

// The manifest's own limit: the program reads no longer one.
constexpr qint64 largestManifest = 2048;
// No release comes near this: a larger file is not read.
constexpr qint64 largestRelease = qint64(1) << 30;

Bilingual downloadFailed(const QString& error)
{
    return {QStringLiteral("Pobieranie nie powiodło się: ") + error + QStringLiteral(". Poprzedni plik pozostaje bez zmian."),
            QStringLiteral("Download failed: ") + error + QStringLiteral(". The previous file is kept.")};
}

Bilingual noManifest(const QString& name)
{
    return {QStringLiteral("Serwer nie udostępnia podpisu pliku %1 (%1.manifest). Poprzedni plik pozostaje bez zmian.").arg(name),
            QStringLiteral("The server offers no signature for %1 (%1.manifest). The previous file is kept.").arg(name)};
}

Bilingual refused(const Bilingual& why)
{
    return {why.pl + QStringLiteral(" Poprzedni plik pozostaje bez zmian."), why.en + QStringLiteral(" The previous file is kept.")};
}

// Nullopt means unreadable or too long; an empty file gives an empty array instead. A file of
// exactly `limit` bytes is read, so a manifest of 2048 bytes passes and one of 2049 is refused
// whole, not cut.
std::optional<QByteArray> readAtMost(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return std::nullopt;
    return file.readAll();
}

// Puts `from` in place of `to` in one step (the old file, if any, goes with it).
bool replace(const QString& from, const QString& to)
{
    std::error_code error;
    // QFile::rename() refuses a target that exists, while this call replaces it. The error_code
    // overload reports a failure instead of throwing.
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    return !error;
}

} // namespace

Fetched fetchPair(FtpSession& ftp, const QString& remote, const QString& localPath, const QString& publisherKey,
                  ReleaseSignature::Kind kind, const std::function<void(qint64, qint64)>& progress)
{
    Fetched out;
    const QString name = QFileInfo(localPath).fileName();
    // The suffix keeps the temporary file in the target's own folder, hence on the same file
    // system, which a rename needs.
    const QString newFile = localPath + QStringLiteral(".download");
    const QString newManifest = ReleaseSignature::manifestName(localPath) + QStringLiteral(".download");
    // Fits every stage: removing a file that was never made, or was already renamed, merely
    // returns false.
    auto discard = [&] {
        QFile::remove(newFile);
        QFile::remove(newManifest);
    };
    if (!ftp.download(remote, newFile, progress)) {
        out.problem = downloadFailed(ftp.lastError());
        discard();
        return out;
    }
    if (!ftp.download(ReleaseSignature::manifestName(remote), newManifest)) {
        // Only a manifest the server does not have counts as a missing signature; any other
        // failure of this transfer is reported as a failed download.
        const bool missing = ftp.lastFileWasMissing();
        out.check.verdict = missing ? ReleaseSignature::Verdict::NoSignature : ReleaseSignature::Verdict::Unreadable;
        out.problem = missing ? noManifest(name) : downloadFailed(ftp.lastError());
        discard();
        return out;
    }
    const auto content = readAtMost(newFile, largestRelease);
    const auto manifest = readAtMost(newManifest, largestManifest);
    if (!content || !manifest) {
        out.check.verdict = ReleaseSignature::Verdict::Unreadable;
        out.problem = refused(kind == ReleaseSignature::Kind::Installer ? ReleaseSignature::installerRefusal(out.check.verdict)
                                                                        : ReleaseSignature::imageRefusal(out.check.verdict, name));
        discard();
        return out;
    }
    // `name` is the local name, so the manifest must state the name the file gets here, whatever
    // path `remote` has.
    out.check = ReleaseSignature::verify(*content, *manifest, publisherKey, kind, name);
    if (out.check.verdict != ReleaseSignature::Verdict::Good) {
        out.problem = refused(kind == ReleaseSignature::Kind::Installer ? ReleaseSignature::installerRefusal(out.check.verdict)
                                                                        : ReleaseSignature::imageRefusal(out.check.verdict, name));
        discard();
        return out;
    }
    // The file first: a moment between the two leaves a pair that no longer verifies, never an
    // unchecked file that does.
    if (!replace(newFile, localPath) || !replace(newManifest, ReleaseSignature::manifestName(localPath))) {
        out.problem = downloadFailed(QStringLiteral("cannot write ") + localPath);
        // verify() left the verdict at Good, which callers take to mean that the pair is in place,
        // so it has to be taken back.
        out.check.verdict = ReleaseSignature::Verdict::Unreadable;
        discard();
        return out;
    }
    // An earlier version's signature of a file that is no longer there.
    QFile::remove(localPath + QStringLiteral(".sig"));
    return out;
}

QString privateCopy(const QString& path, const QString& publisherKey, ReleaseSignature::Check& check, std::optional<Bilingual>& problem)
{
    // Sets `problem` and yields the empty path, so a failing step is a single return. `check` then
    // keeps what the caller passed in.
    const auto cannot = [&](const QString& why) {
        problem = Bilingual{QStringLiteral("Nie można przygotować instalatora do uruchomienia: ") + why,
                            QStringLiteral("The installer cannot be prepared to run: ") + why};
        return QString();
    };
    QFile source(path);
    const auto manifest = readAtMost(ReleaseSignature::manifestName(path), largestManifest);
    if (!source.open(QIODevice::ReadOnly) || !manifest)
        return cannot(QStringLiteral("cannot read ") + path);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // QTemporaryDir makes only the last folder of its path; the parent must exist.
    QDir().mkpath(base);
    // A new folder each time, made by this user and open to this user alone (0700).
    QTemporaryDir folder(QDir(base).filePath(QStringLiteral("installer-XXXXXX")));
    if (!folder.isValid())
        return cannot(folder.errorString());
    // Otherwise the destructor would delete the copy on return. From here on the folder goes only
    // when it is removed by hand, as after a refused verdict.
    folder.setAutoRemove(false);
    const QString copyPath = folder.filePath(QFileInfo(path).fileName());
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return cannot(copy.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    QByteArray chunk;
    // Reads 1 MiB at a time, so the installer is never whole in memory. An empty chunk ends the
    // loop at the end of the file; if the source was cut short, the size and digest no longer
    // match the manifest and the verdict is OtherContent.
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        hash.addData(chunk);
        size += chunk.size();
        if (copy.write(chunk) != chunk.size())
            return cannot(copy.errorString());
    }
    copy.close();
    check = ReleaseSignature::verifyDigest(hash.result(), size, *manifest, publisherKey, ReleaseSignature::Kind::Installer,
                                           QFileInfo(path).fileName());
    if (check.verdict != ReleaseSignature::Verdict::Good) {
        QDir(folder.path()).removeRecursively();
        problem = ReleaseSignature::installerRefusal(check.verdict);
        return {};
    }
    // Comes after the verdict, so a copy that did not verify is never made executable here.
    QFile::setPermissions(copyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return copyPath;
}

} // namespace ReleaseDownload
