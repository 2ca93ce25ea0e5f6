/*
 * Turns passwords into Argon2 strings through libsodium and checks typed passwords against stored
 * ones. Both directions work on the UTF-8 bytes and share one pair of cost limits, so changing a
 * limit makes verify() mark hashes made with the former one as due for replacement while still
 * accepting them.
 */
#include "app/PasswordHash.h"

#include <sodium.h>

#include <QByteArray>

namespace {

bool sodiumReady()
{
    // sodium_init() returns 1 when the library is already initialised, hence >= 0. The static runs
    // it once, so a failure holds for the rest of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

constexpr unsigned long long opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

} // namespace

namespace PasswordHash {

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

QString hash(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), opsLimit, memLimit) != 0)
        return {};
    return QString::fromLatin1(out);
}

Verdict verify(const QString& stored, const QString& typed)
{
    // An account whose password the database server keeps (own identity) stores no hash: an
    // empty stored value is no password, not the empty one.
    if (stored.isEmpty())
        return {};
    // A plain-text match sets both fields, which tells the caller to store a hash instead; a
    // mismatch sets neither.
    if (!isHash(stored))
        return {stored == typed, stored == typed};
    if (!sodiumReady())
        return {};
    const QByteArray hashText = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    const bool ok = crypto_pwhash_str_verify(hashText.constData(), utf8.constData(),
                                             static_cast<unsigned long long>(utf8.size())) == 0;
    const bool outdated = ok && crypto_pwhash_str_needs_rehash(hashText.constData(), opsLimit, memLimit) != 0;
    return {ok, outdated};
}

} // namespace PasswordHash
