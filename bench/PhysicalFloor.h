#pragma once

#include "base/DeploymentConfig.h"

#include <QString>

#include <functional>

// What any client must pay to log in and read an account's live row, measured with MariaDB's own
// client library and nothing of this program: TCP, TLS with the certificate checked, the login
// (the native scramble, or for an account of its own the ed25519 exchange), and one text statement
// that checks the login and reads the live row. The floor the program's own path is held to.
struct FloorRun
{
    double ms = -1; // -1: it could not be done
    QString error;
};
// `done` runs when the row is read, before the connection is closed (whose goodbye is no round
// trip of the login's).
FloorRun loginAndReadFloor(const DatabaseEndpoint& endpoint, const QString& user, const QString& password, const QString& login,
                           const std::function<void()>& done = {});
// A shared account's login checks the password against the stored Argon2id hash on the client:
// libsodium's own check of `password` against `hash`, the CPU that takes.
double passwordCheckMs(const QString& hash, const QString& password);

// One round trip of the simplest statement on an open connection, the median of a few.
double statementRoundTripMs(const DatabaseEndpoint& endpoint, const QString& user, const QString& password);
