#pragma once

#include <QByteArray>
#include <QString>

#include <sodium.h>

// A publisher's Ed25519 key pair made for one test: signs installers as the publisher would.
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

    unsigned char pk[crypto_sign_PUBLICKEYBYTES]{};
    unsigned char sk[crypto_sign_SECRETKEYBYTES]{};
};
