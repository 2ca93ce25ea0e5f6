// Signs what the publisher releases — the application installer and each firmware image. The
// program starts an installer, or sends an image to the unit, only when "<file>.manifest" beside
// it verifies against the publisher key in its configuration and states that file: its kind, its
// name, its version, its size and its SHA-256.
//   sign-release keygen KEYFILE
//       makes a key pair; the secret key goes to KEYFILE
//   sign-release sign KEYFILE FILE --kind installer|image --version N
//       writes FILE.manifest (N: 210 for the program 2.10, 303 for the firmware 3.03), and
//       FILE.sig, the signature of the bytes alone that programs up to 2.09 read
// Both print the public key (base64) for "[update] publisher_key=".
#include "firmware/ReleaseSignature.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

#include <sodium.h>

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "sign-release: %s\n", what);
    return 1;
}

int usage()
{
    std::fputs("usage: sign-release keygen KEYFILE | sign-release sign KEYFILE FILE --kind installer|image --version N\n", stderr);
    return 2;
}

void printPublicKey(const unsigned char* sk)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(pk, sk);
    std::printf("%s\n", QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toBase64().constData());
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}

} // namespace

int main(int argc, char* argv[])
{
    if (sodium_init() < 0)
        return fail("libsodium cannot start");
    const QByteArray verb = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (verb == "keygen" && argc == 3) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        QFile key(QString::fromLocal8Bit(argv[2]));
        if (!key.open(QIODevice::WriteOnly) || !key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || key.write(reinterpret_cast<const char*>(sk), sizeof sk) != sizeof sk)
            return fail("cannot write the key file");
        printPublicKey(sk);
        return 0;
    }
    if (verb != "sign" || argc != 8)
        return usage();
    std::optional<ReleaseSignature::Kind> kind;
    int version = -1;
    for (int i = 4; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]), value(argv[i + 1]);
        if (option == "--kind" && value == "installer")
            kind = ReleaseSignature::Kind::Installer;
        else if (option == "--kind" && value == "image")
            kind = ReleaseSignature::Kind::UnitImage;
        else if (option == "--version") {
            bool ok = false;
            version = value.toInt(&ok);
            if (!ok || version < 0 || version > 9999)
                return fail("the version is a number from 0 to 9999 (210 for 2.10)");
        } else
            return usage();
    }
    if (!kind || version < 0)
        return usage();
    QFile key(QString::fromLocal8Bit(argv[2]));
    QFile file(QString::fromLocal8Bit(argv[3]));
    if (!key.open(QIODevice::ReadOnly) || !file.open(QIODevice::ReadOnly))
        return fail("cannot read the key or the file");
    const QByteArray sk = key.readAll();
    if (sk.size() != crypto_sign_SECRETKEYBYTES)
        return fail("not a secret key file");
    const QByteArray content = file.readAll();
    const QString name = QFileInfo(file.fileName()).fileName();
    const QByteArray manifest = ReleaseSignature::sign(ReleaseSignature::describe(*kind, name, version, content), sk);
    if (manifest.isEmpty() || !writeFile(ReleaseSignature::manifestName(file.fileName()), manifest))
        return fail("cannot write the manifest");
    // The earlier form, for programs that read only that: the bytes alone.
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(content.constData()), content.size(),
                         reinterpret_cast<const unsigned char*>(sk.constData()));
    if (!writeFile(file.fileName() + QStringLiteral(".sig"), QByteArray(reinterpret_cast<const char*>(sig), sizeof sig)))
        return fail("cannot write the signature");
    printPublicKey(reinterpret_cast<const unsigned char*>(sk.constData()));
    return 0;
}
