/*
 * Judges an installer by its detached signature using libsodium, and words the refusal for the
 * user. verifyFile() loads the signature and the installer and passes them to verify(), which
 * works on bytes in memory, and refusal() turns the verdict into text. Each failed step has a
 * verdict other than Good, so a caller has to test for Good alone.
 */
#include "firmware/InstallerSignature.h"

#include <QFile>

#include <sodium.h>

namespace InstallerSignature {

Verdict verify(const QByteArray& content, const QByteArray& signature, const QString& publicKeyBase64)
{
    if (publicKeyBase64.trimmed().isEmpty())
        return Verdict::NoKey;
    // With the abort option a stray character makes decoding fail instead of being skipped. The
    // size test then demands exactly one key's worth of bytes.
    const auto key = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return Verdict::BadKey;
    // The libsodium call below takes no signature length and reads crypto_sign_BYTES bytes, so a
    // shorter array must be stopped here.
    if (signature.size() != crypto_sign_BYTES)
        return Verdict::BadSignature;
    // sodium_init() may be called repeatedly and returns 1 when already done; only a negative
    // result is a failure, and it ends as a refusal.
    if (sodium_init() < 0)
        return Verdict::BadSignature;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                               reinterpret_cast<const unsigned char*>(content.constData()),
                                               static_cast<unsigned long long>(content.size()),
                                               reinterpret_cast<const unsigned char*>(key.decoded.constData()));
    return rc == 0 ? Verdict::Good : Verdict::BadSignature;
}

Verdict verifyFile(const QString& installerPath, const QString& publicKeyBase64)
{
    QFile signature(signatureName(installerPath));
    if (!signature.open(QIODevice::ReadOnly))
        return publicKeyBase64.trimmed().isEmpty() ? Verdict::NoKey : Verdict::NoSignature;
    QFile installer(installerPath);
    if (!installer.open(QIODevice::ReadOnly))
        return Verdict::Unreadable;
    // Reads one byte more than a signature holds, so a file that is too long fails the length test
    // in verify() instead of being cut to fit.
    return verify(installer.readAll(), signature.read(crypto_sign_BYTES + 1), publicKeyBase64);
}

Bilingual refusal(Verdict verdict)
{
    const QString pl = QStringLiteral(" Instalator nie został uruchomiony; plik pozostaje w folderze aktualizacji.");
    const QString en = QStringLiteral(" The installer was not started; the file stays in the update folder.");
    switch (verdict) {
    case Verdict::Good:
        return {};
    case Verdict::NoKey:
        return {QStringLiteral("Brak klucza wydawcy w konfiguracji ([update] publisher_key), więc podpisu nie można sprawdzić.") + pl,
                QStringLiteral("No publisher key in the configuration ([update] publisher_key), so the signature cannot be checked.") + en};
    case Verdict::BadKey:
        return {QStringLiteral("Klucz wydawcy w konfiguracji jest nieprawidłowy.") + pl,
                QStringLiteral("The publisher key in the configuration is not valid.") + en};
    case Verdict::NoSignature:
        return {QStringLiteral("Serwer nie udostępnia podpisu instalatora.") + pl,
                QStringLiteral("The server offers no signature for the installer.") + en};
    case Verdict::BadSignature:
        return {QStringLiteral("Podpis instalatora jest nieprawidłowy: plik mógł zostać zmieniony.") + pl,
                QStringLiteral("The installer's signature does not match: the file may have been altered.") + en};
    case Verdict::Unreadable:
        return {QStringLiteral("Nie można odczytać instalatora.") + pl, QStringLiteral("The installer cannot be read.") + en};
    }
    // Reached only by a value outside the enum. Without a default case the compiler can warn when
    // a new verdict is not handled above.
    return {};
}

} // namespace InstallerSignature
