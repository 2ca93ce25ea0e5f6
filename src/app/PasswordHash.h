#pragma once

#include <QString>

// Account passwords are stored as Argon2id strings (libsodium's crypto_pwhash_str format).
// Rows written before hashing was introduced hold the password itself; those are compared
// as plain text and rehashed after the first successful login. An empty stored value never matches.
namespace PasswordHash {

bool isHash(const QString& stored);
// Empty on failure (out of memory).
QString hash(const QString& password);

struct Verdict
{
    bool matches = false;
    bool needsRehash = false; // stored value was plain text (or an outdated hash)
};
Verdict verify(const QString& stored, const QString& typed);

} // namespace PasswordHash
