// Signs what the publisher releases — the application installer and each firmware image — with a
// detached Ed25519 signature: the program starts an installer, or sends an image to the unit, only
// when "<file>.sig" verifies against the publisher key in its configuration.
//   sign-release keygen KEYFILE       makes a key pair; the secret key goes to KEYFILE
//   sign-release sign KEYFILE FILE    writes FILE.sig
// Both print the public key (base64) for "[update] publisher_key=".
#include <QByteArray>
#include <QFile>

#include <cstdio>

#include <sodium.h>

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "sign-release: %s\n", what);
    return 1;
}

void printPublicKey(const unsigned char* sk)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(pk, sk);
    std::printf("%s\n", QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toBase64().constData());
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
    if (verb == "sign" && argc == 4) {
        QFile key(QString::fromLocal8Bit(argv[2]));
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!key.open(QIODevice::ReadOnly) || !file.open(QIODevice::ReadOnly))
            return fail("cannot read the key or the file");
        const QByteArray sk = key.readAll();
        if (sk.size() != crypto_sign_SECRETKEYBYTES)
            return fail("not a secret key file");
        const QByteArray content = file.readAll();
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(content.constData()), content.size(),
                             reinterpret_cast<const unsigned char*>(sk.constData()));
        QFile out(file.fileName() + QStringLiteral(".sig"));
        if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char*>(sig), sizeof sig) != sizeof sig)
            return fail("cannot write the signature");
        printPublicKey(reinterpret_cast<const unsigned char*>(sk.constData()));
        return 0;
    }
    std::fputs("usage: sign-release keygen KEYFILE | sign-release sign KEYFILE FILE\n", stderr);
    return 2;
}
