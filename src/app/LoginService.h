#pragma once

#include "base/Bilingual.h"

#include <QString>

class DbSession;

// Logs an account in. Runs on the database worker.
namespace LoginService {

// ServerNotTrusted, ServerNotEncrypted: the encrypted link the configuration asks for could not be
// made; nothing of the login was sent.
enum class Outcome { Success, TimedOut, QueryFailed, NotFound, ServerNotTrusted, ServerNotEncrypted };

struct Timing
{
    int limitMs = 10000; // keep trying to connect this long
    int retryMs = 500;   // between connection attempts
};

// Shared accounts: asks only for the row whose login equals `login` exactly and checks the password
// here; a password stored in the clear is replaced by its hash after a successful login.
// Own accounts: the database server checks the login and password when the link connects as the
// account; no password hash is read.
Outcome attempt(DbSession& db, const QString& login, const QString& password, Timing timing = {});

// Moving a shared-account cloud to own accounts: creates the account's identity with the password
// just checked, unless it has one already or the operator does not allow it (then nothing changes
// and nothing is said: the login itself succeeded). True when an identity was created.
bool claimIdentity(DbSession& db, const QString& login, const QString& password);

// What the user is told when the encrypted link could not be made (ServerNotTrusted,
// ServerNotEncrypted); empty for any other outcome.
Bilingual tlsRefusal(Outcome outcome);

} // namespace LoginService
