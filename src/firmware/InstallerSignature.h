#pragma once

#include "base/Bilingual.h"

#include <QByteArray>
#include <QString>

// The application installer is started only when its detached Ed25519 signature (the file
// "<installer>.sig" beside it) verifies against the publisher's public key.
namespace InstallerSignature {

enum class Verdict { Good, NoKey, BadKey, NoSignature, BadSignature, Unreadable };

inline QString signatureName(const QString& installer)
{
    return installer + QStringLiteral(".sig");
}

Verdict verify(const QByteArray& content, const QByteArray& signature, const QString& publicKeyBase64);
// Reads both files (blocking: off the GUI thread).
Verdict verifyFile(const QString& installerPath, const QString& publicKeyBase64);

// What the user is told when the verdict is not Good.
Bilingual refusal(Verdict verdict);

} // namespace InstallerSignature
