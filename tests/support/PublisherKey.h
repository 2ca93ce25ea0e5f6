#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sodium.h>

// A publisher's Ed25519 key pair made for one test: signs installers and images as the publisher would.
struct PublisherKey
{
    PublisherKey()
    {
        if (sodium_init() >= 0)
            crypto_sign_keypair(pk, sk);
    }
    QString publicBase64() const { return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toBase64()); }
    QByteArray sign(const QByteArray& content) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(content.constData()), content.size(), sk);
        return sig;
    }

    // Writes "<path>.sig" for the file at `path`, as sign-release does.
    bool signFile(const QString& path) const
    {
        QFile file(path);
        QFile signature(path + QStringLiteral(".sig"));
        return file.open(QIODevice::ReadOnly) && signature.open(QIODevice::WriteOnly) && signature.write(sign(file.readAll())) == crypto_sign_BYTES;
    }

    unsigned char pk[crypto_sign_PUBLICKEYBYTES]{};
    unsigned char sk[crypto_sign_SECRETKEYBYTES]{};
};
