/*
 * Derives the stored key from a password in one pass: hash, clamp, multiply by the base point,
 * encode as text.
 */
#include "cloud/IdentityKey.h"

#include <QByteArray>

#include <sodium.h>

namespace IdentityKey {

QString fromPassword(const QString& password)
{
    if (sodium_init() < 0)
        return {};
    const QByteArray bytes = password.toUtf8();
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512(digest, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long long>(bytes.size()));
    // The noclamp multiplication below takes the scalar as it stands, so the clamping is done
    // here: bits 0-2 and 255 cleared, bit 254 set.
    digest[0] &= 248;
    digest[31] &= 63;
    digest[31] |= 64;
    unsigned char publicKey[crypto_scalarmult_ed25519_BYTES];
    const int failed = crypto_scalarmult_ed25519_base_noclamp(publicKey, digest);
    // Wiped before the result is checked, so the secret scalar is cleared on the failure path too.
    sodium_memzero(digest, sizeof digest);
    if (failed != 0)
        return {};
    const QByteArray key(reinterpret_cast<const char*>(publicKey), sizeof publicKey);
    return QString::fromLatin1(key.toBase64(QByteArray::OmitTrailingEquals));
}

} // namespace IdentityKey
