/*
 * Writes and checks the signed manifests that vouch for installers and firmware images, and words
 * the refusals shown to the user. On the publishing side describe() fills a Manifest and sign()
 * turns it into the manifest file. On the checking side verify() and verifyContent() both end in
 * verifyDigest(), which tests the key, then the signature, then the fields, and stops at the first
 * failure. The text is parsed only after its signature has verified, so Check::manifest never
 * holds unsigned claims. The version is not judged there: the caller compares it.
 */
#include "firmware/ReleaseSignature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

#include <sodium.h>

namespace ReleaseSignature {

namespace {

// The manifest, line by line, in this order and nothing else (LF line ends):
//   vantorel-release 1
//   kind installer|unit-image
//   name <file name>
//   version <0..9999>
//   size <bytes>
//   sha256 <64 hex digits>
//   signature <base64 of the Ed25519 signature of the lines above, their line ends included>
const QByteArray header = QByteArrayLiteral("vantorel-release 1");
// The longest manifest the program reads: a name of 200 characters and the rest.
constexpr qint64 largestManifest = 2048;

// Used both to write and to read the kind line, so the two agree. Changing a word makes manifests
// already signed unreadable.
QByteArray kindWord(Kind kind)
{
    return kind == Kind::Installer ? QByteArrayLiteral("installer") : QByteArrayLiteral("unit-image");
}

// These are the exact bytes that get signed. The order must match the line indexes in parse(), and
// toHex() gives the lower-case digits its pattern demands. A name holding a line break would add a
// line, and parse() would refuse the result.
QByteArray statement(const Manifest& m)
{
    return header + '\n' + "kind " + kindWord(m.kind) + '\n' + "name " + m.name.toUtf8() + '\n' + "version "
           + QByteArray::number(m.version) + '\n' + "size " + QByteArray::number(m.size) + '\n' + "sha256 " + m.sha256.toHex() + '\n';
}

std::optional<QByteArray> publicKey(const QString& base64)
{
    // Spaces around the configured value are forgiven, but a wrong character inside it is an error
    // instead of being skipped, as plain fromBase64() would do. The length check matters because
    // libsodium reads a fixed 32 bytes from the pointer it gets.
    const auto key = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    return key.decoded;
}

// The statement's fields, read strictly from the signed bytes: anything else is no manifest.
std::optional<Manifest> parse(const QByteArray& signedPart)
{
    QList<QByteArray> lines = signedPart.split('\n');
    // Six lines, each closed by a line end, split into seven pieces with the last one empty.
    // Another count means a line too few or too many, and a last piece that is not empty means
    // text after the final line end.
    if (lines.size() != 7 || !lines.last().isEmpty() || lines.at(0) != header)
        return std::nullopt;
    // Gives what follows the key and one space: "size 1024" yields "1024". A line with another
    // key, or without the space, yields nullopt.
    auto field = [&](int at, const char* key) -> std::optional<QByteArray> {
        const QByteArray prefix = QByteArray(key) + ' ';
        if (!lines.at(at).startsWith(prefix))
            return std::nullopt;
        return lines.at(at).mid(prefix.size());
    };
    const auto kind = field(1, "kind");
    const auto name = field(2, "name");
    const auto version = field(3, "version");
    const auto size = field(4, "size");
    const auto digest = field(5, "sha256");
    // One spelling per number: "209" passes, while "0209", "+209" and "209\r" do not. At most 16
    // digits, so a size always fits in qint64.
    static const QRegularExpression number(QStringLiteral("^(0|[1-9][0-9]{0,15})$"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!kind || !name || !version || !size || !digest || name->isEmpty() || !number.match(QString::fromLatin1(*version)).hasMatch()
        || !number.match(QString::fromLatin1(*size)).hasMatch() || !hex.match(QString::fromLatin1(*digest)).hasMatch())
        return std::nullopt;
    Manifest m;
    if (*kind == kindWord(Kind::Installer))
        m.kind = Kind::Installer;
    else if (*kind == kindWord(Kind::UnitImage))
        m.kind = Kind::UnitImage;
    else
        return std::nullopt;
    // Bytes that are not valid UTF-8 become replacement characters here. Comparing the name turned
    // back into UTF-8 with the original bytes below catches that, so two different signed names
    // cannot end up as the same string.
    m.name = QString::fromUtf8(*name);
    m.version = version->toInt();
    m.size = size->toLongLong();
    m.sha256 = QByteArray::fromHex(*digest);
    if (m.version > 9999 || m.name.toUtf8() != *name)
        return std::nullopt;
    return m;
}

} // namespace

// Size and digest come from the same bytes. `name` must be the bare file name without folders,
// since that is what the checks compare it with.
Manifest describe(Kind kind, const QString& name, int version, const QByteArray& content)
{
    return {kind, name, version, content.size(), QCryptographicHash::hash(content, QCryptographicHash::Sha256)};
}

QByteArray sign(const Manifest& manifest, const QByteArray& secretKey)
{
    // The result is empty when the key has the wrong length or libsodium cannot start.
    // sodium_init() may be called again and again: it returns 1 once it has been done, and only a
    // negative value is a failure.
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || sodium_init() < 0)
        return {};
    const QByteArray text = statement(manifest);
    QByteArray signature(crypto_sign_BYTES, '\0');
    // The null pointer is the optional length output, not needed because an Ed25519 signature is
    // always crypto_sign_BYTES (64) long.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, reinterpret_cast<const unsigned char*>(text.constData()),
                         static_cast<unsigned long long>(text.size()), reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return text + "signature " + signature.toBase64() + '\n';
}

Check verifyDigest(const QByteArray& sha256, qint64 size, const QByteArray& manifestFile, const QString& publicKeyBase64, Kind kind,
                   const QString& name)
{
    Check check;
    // The key is looked at before the manifest, so a missing key is reported as such even when the
    // manifest is broken too.
    if (publicKeyBase64.trimmed().isEmpty()) {
        check.verdict = Verdict::NoKey;
        return check;
    }
    const std::optional<QByteArray> key = publicKey(publicKeyBase64);
    if (!key) {
        check.verdict = Verdict::BadKey;
        return check;
    }
    // The answer for each early return below, until the fields are compared.
    check.verdict = Verdict::BadSignature;
    // The last occurrence is taken because a file name may contain "signature " as well, and that
    // line comes earlier. Testing for <= 0 covers both no match (-1) and a manifest with nothing
    // before the signature (0), and keeps the index in at() from going negative.
    const qsizetype signatureLine = manifestFile.lastIndexOf("signature ");
    if (signatureLine <= 0 || manifestFile.at(signatureLine - 1) != '\n' || !manifestFile.endsWith('\n'))
        return check;
    const QByteArray signedPart = manifestFile.left(signatureLine);
    // 10 is the length of "signature ", and chopped(1) drops the closing line end. A further line
    // end or any other stray character makes the decoding fail, so nothing can follow the
    // signature unnoticed.
    const auto signature = QByteArray::fromBase64Encoding(manifestFile.mid(signatureLine + 10).chopped(1), QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != crypto_sign_BYTES || sodium_init() < 0)
        return check;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.decoded.constData()),
                                    reinterpret_cast<const unsigned char*>(signedPart.constData()),
                                    static_cast<unsigned long long>(signedPart.size()), reinterpret_cast<const unsigned char*>(key->constData()))
        != 0)
        return check;
    // Signed by the publisher: now what it says must be what is offered.
    check.manifest = parse(signedPart);
    // The key may have signed some other text: a valid signature over something that is no
    // manifest counts as BadSignature too.
    if (!check.manifest) {
        check.verdict = Verdict::BadSignature;
        return check;
    }
    // The first difference decides: an image offered as an installer under a wrong name gives
    // OtherKind, not OtherName. The manifest stays filled in for these verdicts as well, so having
    // one does not mean the file was accepted.
    if (check.manifest->kind != kind)
        check.verdict = Verdict::OtherKind;
    else if (check.manifest->name != name)
        check.verdict = Verdict::OtherName;
    else if (check.manifest->size != size || check.manifest->sha256 != sha256)
        check.verdict = Verdict::OtherContent;
    else
        check.verdict = Verdict::Good;
    return check;
}

Check verify(const QByteArray& content, const QByteArray& manifestFile, const QString& publicKeyBase64, Kind kind, const QString& name)
{
    return verifyDigest(QCryptographicHash::hash(content, QCryptographicHash::Sha256), content.size(), manifestFile, publicKeyBase64, kind,
                        name);
}

// The caller passes the bytes it will use, so the verdict holds for those bytes even if the file
// at `path` changes later.
Check verifyContent(const QByteArray& content, const QString& path, const QString& publicKeyBase64, Kind kind)
{
    QFile manifest(manifestName(path));
    if (!manifest.open(QIODevice::ReadOnly)) {
        Check check;
        // Keeps the order of verifyDigest(): a missing key outranks a missing manifest. A manifest
        // that exists but cannot be opened counts as missing.
        check.verdict = publicKeyBase64.trimmed().isEmpty() ? Verdict::NoKey : Verdict::NoSignature;
        return check;
    }
    return verify(content, manifest.read(largestManifest), publicKeyBase64, kind, QFileInfo(path).fileName());
}

namespace {

// Why the signature did not verify, for either kind of file.
Bilingual reason(Verdict verdict, const QString& what, const QString& whatEn)
{
    // There is no default case, so compilers that warn about unhandled enumerators point here when
    // a verdict is added. The return after the switch serves values outside the enum.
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
        return {QStringLiteral("Brak podpisu %1 (plik .manifest obok niego).").arg(what),
                QStringLiteral("There is no signature for the %1 (a .manifest file beside it).").arg(whatEn)};
    case Verdict::BadSignature:
    case Verdict::OtherContent:
        return {QStringLiteral("Podpis %1 jest nieprawidłowy: plik mógł zostać zmieniony.").arg(what),
                QStringLiteral("The %1's signature does not match: the file may have been altered.").arg(whatEn)};
    case Verdict::OtherKind:
        return {QStringLiteral("Producent podpisał ten plik jako inny rodzaj pliku: nie jest to plik %1.").arg(what),
                QStringLiteral("The maker signed this file as another kind of file, not as the %1.").arg(whatEn)};
    case Verdict::OtherName:
        return {QStringLiteral("Producent podpisał ten plik pod inną nazwą: to nie jest plik, za który się podaje."),
                QStringLiteral("The maker signed this file under another name: it is not the file it is offered as.")};
    case Verdict::Unreadable:
        return {QStringLiteral("Nie można odczytać pliku."), QStringLiteral("The file cannot be read.")};
    }
    return {};
}

QString versionText(int number)
{
    // 209 gives 209 / 100 = 2 and 209 % 100 = 9, padded to "2.09"; without the padding it would
    // read "2.9".
    return QStringLiteral("%1.%2").arg(number / 100).arg(number % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

Bilingual installerRefusal(Verdict verdict)
{
    if (verdict == Verdict::Good)
        return {};
    // The Polish word is in the genitive because the sentences in reason() are built around it
    // ("Podpis %1"); a new caller must pass that form.
    const Bilingual why = reason(verdict, QStringLiteral("instalatora"), QStringLiteral("installer"));
    return {why.pl + QStringLiteral(" Instalator nie został uruchomiony."), why.en + QStringLiteral(" The installer was not started.")};
}

Bilingual imageRefusal(Verdict verdict, const QString& fileName)
{
    if (verdict == Verdict::Good)
        return {};
    const Bilingual why = reason(verdict, QStringLiteral("obrazu firmware"), QStringLiteral("firmware image"));
    // arg() binds to the second literal alone: the text from reason() already has its own values
    // filled in.
    return {why.pl + QStringLiteral(" Obraz %1 nie został wysłany do centrali; wysyłany jest tylko obraz podpisany przez producenta.").arg(fileName),
            why.en + QStringLiteral(" The image %1 was not sent to the unit; only an image its maker signed is sent.").arg(fileName)};
}

Bilingual olderInstallerRefusal(int offered, int installed)
{
    return {QStringLiteral("Ten instalator to wersja %1, starsza niż zainstalowana %2: nie został uruchomiony.")
                .arg(versionText(offered), versionText(installed)),
            QStringLiteral("This installer is version %1, older than the installed %2: it was not started.")
                .arg(versionText(offered), versionText(installed))};
}

Bilingual olderImageQuestion(const QString& fileName, int offered, int running)
{
    // The values go in as running, name, offered, unlike the order of the parameters; swapping the
    // two numbers would still compile. One arg() call fills all the markers at once, so a "%3"
    // inside a file name stays as it is.
    return {QStringLiteral("Centrala działa na firmware %1, a obraz %2 to starsza wersja %3. Czy na pewno wgrać starsze firmware?")
                .arg(versionText(running), fileName, versionText(offered)),
            QStringLiteral("The unit runs firmware %1; the image %2 is the older version %3. Install the older firmware?")
                .arg(versionText(running), fileName, versionText(offered))};
}

} // namespace ReleaseSignature
