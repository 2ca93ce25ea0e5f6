#pragma once

#include "base/Bilingual.h"

#include <QByteArray>
#include <QString>

// What the publisher releases — the application installer and every firmware image for the unit —
// is used only when its detached Ed25519 signature (the file "<name>.sig" beside it) verifies over
// the exact bytes against the publisher's public key: an installer is started, an image sent to
// the unit, only then.
namespace ReleaseSignature {

enum class Verdict { Good, NoKey, BadKey, NoSignature, BadSignature, Unreadable };

inline QString signatureName(const QString& file)
{
    return file + QStringLiteral(".sig");
}

Verdict verify(const QByteArray& content, const QByteArray& signature, const QString& publicKeyBase64);
// Reads both files (blocking: off the GUI thread).
Verdict verifyFile(const QString& path, const QString& publicKeyBase64);
// For bytes already read: reads only the signature beside `path`.
Verdict verifyContent(const QByteArray& content, const QString& path, const QString& publicKeyBase64);

// What the user is told when the verdict is not Good.
Bilingual installerRefusal(Verdict verdict);
Bilingual imageRefusal(Verdict verdict, const QString& fileName);

} // namespace ReleaseSignature
