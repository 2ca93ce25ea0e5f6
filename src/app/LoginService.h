#pragma once

#include "base/Bilingual.h"

#include <QString>

class DbSession;
namespace LiveReads { struct Live; }

// Logs an account in. Runs on the database worker.
namespace LoginService {

// ServerNotTrusted, ServerNotEncrypted: the encrypted link the configuration asks for could not be
// made; nothing of the login was sent.
// Blocked: the server takes no more passwords for this login for now (too many wrong ones).
// UnsafeLogin: the server (or something on the path) asked for the password in a form that would
// give it away, such as in clear; the program refused and sent nothing of it.
enum class Outcome { Success, TimedOut, QueryFailed, NotFound, Blocked, ServerNotTrusted, ServerNotEncrypted, UnsafeLogin };

struct Timing
{
    int limitMs = 10000; // keep trying to connect this long
    int retryMs = 500;   // between connection attempts
};

// Shared accounts: asks only for the row whose login equals `login` exactly and checks the password
// here; a password stored in the clear is replaced by its hash after a successful login.
// Own accounts: the database server checks the login and password when the link connects as the
// account; no password hash is read. The same statement reads the account's live state: on
// success `firstRead` (if given) holds it, the first poll without a round trip of its own.
Outcome attempt(DbSession& db, const QString& login, const QString& password, Timing timing = {},
                LiveReads::Live* firstRead = nullptr);

// Moving a shared-account cloud to own accounts: creates the account's identity with the password
// just checked, unless the operator does not offer it (NotOffered; the login itself succeeded).
// An identity that exists already is tried with the same password: it is the owner's own
// (OwnAlready), or someone else made it first (TakenByAnother: reported to the cloud's operator,
// and the user must be told).
enum class Claim { Created, OwnAlready, TakenByAnother, NotOffered };
Claim claimIdentity(DbSession& db, const QString& login, const QString& password);

// What the user is told when the encrypted link could not be made (ServerNotTrusted,
// ServerNotEncrypted), or when the login is blocked for now; empty for any other outcome.
Bilingual refusal(Outcome outcome);
// What the user is told when someone else moved the account (Claim::TakenByAnother).
Bilingual takenByAnotherMessage(const QString& login);

} // namespace LoginService
