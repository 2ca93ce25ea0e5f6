#pragma once

#include "firmware/ReleaseSignature.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sodium.h>

// A publisher's Ed25519 key pair made for one test: signs installers and images as the publisher
// would, with a manifest beside the file.
struct PublisherKey
{
    PublisherKey()
    {
        if (sodium_init() >= 0)
            crypto_sign_keypair(pk, sk);
    }
    QString publicBase64() const { return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toBase64()); }
    QByteArray secretKey() const { return QByteArray(reinterpret_cast<const char*>(sk), sizeof sk); }

    // The manifest of `content` as the given kind, name and version.
    QByteArray manifest(const QByteArray& content, const QString& name, ReleaseSignature::Kind kind = ReleaseSignature::Kind::UnitImage,
                        int version = newerThanAny) const
    {
        return ReleaseSignature::sign(ReleaseSignature::describe(kind, name, version, content), secretKey());
    }

    // Writes "<path>.manifest" for the file at `path` under its own name, as sign-release does.
    // Unless said otherwise an image, of a version newer than any unit runs.
    bool signFile(const QString& path, ReleaseSignature::Kind kind = ReleaseSignature::Kind::UnitImage, int version = newerThanAny) const
    {
        QFile file(path);
        QFile out(ReleaseSignature::manifestName(path));
        if (!file.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        const QByteArray text = manifest(file.readAll(), QFileInfo(path).fileName(), kind, version);
        return !text.isEmpty() && out.write(text) == text.size();
    }

    static constexpr int newerThanAny = 9999;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES]{};
    unsigned char sk[crypto_sign_SECRETKEYBYTES]{};
};
