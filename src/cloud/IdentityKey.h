#pragma once

#include <QString>

// The key the database server's ed25519 authentication stores for a password: the base64 text
// (43 characters, no padding) of the Ed25519 public key whose secret scalar is the clamped first
// half of SHA-512(password). Made here, a new identity is created without the password reaching
// the server; only the client that knows the password can answer the server's challenge.
namespace IdentityKey {

// Empty when the key cannot be computed (libsodium failed to start).
QString fromPassword(const QString& password);

} // namespace IdentityKey
