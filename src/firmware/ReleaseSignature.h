#pragma once

#include "base/Bilingual.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the publisher releases — the application installer and every firmware image for the unit —
// is used only as what the publisher vouched for: a manifest beside it ("<name>.manifest") states
// its kind, its file name, its version, its size and its SHA-256, and carries the publisher's
// Ed25519 signature over those lines. An installer is started, an image sent to the unit, only
// when the signature verifies against the publisher's public key and the file is exactly the one
// stated, of the kind, under the name and at the version it is offered as: a signed installer is
// never an image, a signed image never another image, an old release never a new one.
namespace ReleaseSignature {

enum class Kind { Installer, UnitImage };

struct Manifest
{
    Kind kind = Kind::UnitImage;
    QString name;       // the file's name, its last path element
    int version = 0;    // the application's (209 for 2.09) or the firmware's number (303 for 3.03)
    qint64 size = 0;
    QByteArray sha256;  // 32 bytes

    bool operator==(const Manifest&) const = default;
};

inline QString manifestName(const QString& file)
{
    return file + QStringLiteral(".manifest");
}

// The statement of `content` as the given kind, name and version.
Manifest describe(Kind kind, const QString& name, int version, const QByteArray& content);
// The manifest file: the statement's lines and the signature of exactly those bytes.
QByteArray sign(const Manifest& manifest, const QByteArray& secretKey);

enum class Verdict {
    Good,
    NoKey,        // the configuration has no publisher key
    BadKey,
    NoSignature,  // no manifest beside the file
    BadSignature, // the manifest's signature does not verify, or it is no manifest
    OtherContent, // the file is not the one the manifest states (size or digest)
    OtherKind,    // signed as an installer and offered as an image, or the other way round
    OtherName,    // signed under another file name
    Unreadable,
};

struct Check
{
    Verdict verdict = Verdict::Unreadable;
    std::optional<Manifest> manifest; // what the publisher signed, once its signature verified
};

// Checks a file of `size` bytes whose SHA-256 is `sha256`, offered as `kind` under `name`,
// against the manifest file's bytes.
Check verifyDigest(const QByteArray& sha256, qint64 size, const QByteArray& manifestFile, const QString& publicKeyBase64, Kind kind,
                   const QString& name);
Check verify(const QByteArray& content, const QByteArray& manifestFile, const QString& publicKeyBase64, Kind kind, const QString& name);
// For bytes already read from `path`: reads only the manifest beside it (blocking: off the GUI
// thread); the name offered is the file's own.
Check verifyContent(const QByteArray& content, const QString& path, const QString& publicKeyBase64, Kind kind);

// What the user is told when the verdict is not Good.
Bilingual installerRefusal(Verdict verdict);
Bilingual imageRefusal(Verdict verdict, const QString& fileName);
// A release older than what runs: an installer is not started; an image is sent only when the
// user confirms, asked with both versions.
Bilingual olderInstallerRefusal(int offered, int installed);
Bilingual olderImageQuestion(const QString& fileName, int offered, int running);

} // namespace ReleaseSignature
