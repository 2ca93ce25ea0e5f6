/*
 * Checks detached signatures for installers and firmware images, and builds the refusal text for
 * each kind. verifyFile() reads the content itself, while verifyContent() takes bytes the caller
 * already holds; both go through verifySignatureFile() to verify(), where the cryptographic check
 * is made. The two refusal functions share reason() for the cause and add what became of the file.
 */
#include "firmware/ReleaseSignature.h"

#include <QFile>

#include <sodium.h>

namespace ReleaseSignature {

Verdict verify(const QByteArray& content, const QByteArray& signature, const QString& publicKeyBase64)
{
    if (publicKeyBase64.trimmed().isEmpty())
        return Verdict::NoKey;
    // Surrounding white space in the configured key is tolerated, but a bad character inside it
    // gives BadKey, as does a key of the wrong length.
    const auto key = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return Verdict::BadKey;
    // Must come before the verification call, which is given a bare pointer and assumes a
    // full-length signature behind it.
    if (signature.size() != crypto_sign_BYTES)
        return Verdict::BadSignature;
    // A library that cannot start counts as a signature that did not verify, so the file is
    // refused. Calling this again after a success is harmless.
    if (sodium_init() < 0)
        return Verdict::BadSignature;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                               reinterpret_cast<const unsigned char*>(content.constData()),
                                               static_cast<unsigned long long>(content.size()),
                                               reinterpret_cast<const unsigned char*>(key.decoded.constData()));
    return rc == 0 ? Verdict::Good : Verdict::BadSignature;
}

namespace {

Verdict verifySignatureFile(const QByteArray& content, const QString& path, const QString& publicKeyBase64)
{
    QFile signature(signatureName(path));
    // With neither a key nor a signature file, the missing key is reported, since no signature
    // could be checked without it.
    if (!signature.open(QIODevice::ReadOnly))
        return publicKeyBase64.trimmed().isEmpty() ? Verdict::NoKey : Verdict::NoSignature;
    // The extra byte exposes an overlong signature file: 65 bytes are read where 64 are expected,
    // and verify() rejects them.
    return verify(content, signature.read(crypto_sign_BYTES + 1), publicKeyBase64);
}

} // namespace

Verdict verifyFile(const QString& path, const QString& publicKeyBase64)
{
    // The content is opened before the signature is looked for, so an unreadable file gives
    // Unreadable whatever the state of its signature or key.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Verdict::Unreadable;
    return verifySignatureFile(file.readAll(), path, publicKeyBase64);
}

Verdict verifyContent(const QByteArray& content, const QString& path, const QString& publicKeyBase64)
{
    // The path serves only to find the signature; the file it names is not opened again, so the
    // verdict belongs to the caller's bytes. Unreadable cannot come from this route.
    return verifySignatureFile(content, path, publicKeyBase64);
}

namespace {

// Why the signature did not verify, for either kind of file.
Bilingual reason(Verdict verdict, const QString& what, const QString& whatEn)
{
    switch (verdict) {
    case Verdict::Good:
        return {};
    case Verdict::NoKey:
        return {QStringLiteral("Brak klucza wydawcy w konfiguracji ([update] publisher_key), więc podpisu nie można sprawdzić."),
                QStringLiteral("No publisher key in the configuration ([update] publisher_key), so the signature cannot be checked.")};
    case Verdict::BadKey:
        return {QStringLiteral("Klucz wydawcy w konfiguracji jest nieprawidłowy."),
                QStringLiteral("The publisher key in the configuration is not valid.")};
    case Verdict::NoSignature:
        return {QStringLiteral("Brak podpisu %1 (plik .sig obok niego).").arg(what),
                QStringLiteral("There is no signature for the %1 (a .sig file beside it).").arg(whatEn)};
    case Verdict::BadSignature:
        return {QStringLiteral("Podpis %1 jest nieprawidłowy: plik mógł zostać zmieniony.").arg(what),
                QStringLiteral("The %1's signature does not match: the file may have been altered.").arg(whatEn)};
    case Verdict::Unreadable:
        return {QStringLiteral("Nie można odczytać pliku."), QStringLiteral("The file cannot be read.")};
    }
    return {};
}

} // namespace

Bilingual installerRefusal(Verdict verdict)
{
    // Good needs its own exit: reason() returns empty text for it, and the sentence added below
    // would still claim a refusal.
    if (verdict == Verdict::Good)
        return {};
    const Bilingual why = reason(verdict, QStringLiteral("instalatora"), QStringLiteral("installer"));
    return {why.pl + QStringLiteral(" Instalator nie został uruchomiony; plik pozostaje w folderze aktualizacji."),
            why.en + QStringLiteral(" The installer was not started; the file stays in the update folder.")};
}

Bilingual imageRefusal(Verdict verdict, const QString& fileName)
{
    if (verdict == Verdict::Good)
        return {};
    const Bilingual why = reason(verdict, QStringLiteral("obrazu firmware"), QStringLiteral("firmware image"));
    // The file name is filled into this sentence only, before it is joined to the cause.
    return {why.pl + QStringLiteral(" Obraz %1 nie został wysłany do centrali; wysyłany jest tylko obraz podpisany przez producenta.").arg(fileName),
            why.en + QStringLiteral(" The image %1 was not sent to the unit; only an image its maker signed is sent.").arg(fileName)};
}

} // namespace ReleaseSignature
