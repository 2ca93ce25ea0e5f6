#pragma once

#include <QString>

class DbSession;

// Checks an account against re_customers. Runs on the database worker.
namespace LoginService {

enum class Outcome { Success, TimedOut, QueryFailed, NotFound };

struct Timing
{
    int limitMs = 10000; // keep trying to connect this long
    int retryMs = 500;   // between connection attempts
};

// Asks only for the row whose login equals `login` exactly and checks the password here.
// A password stored in the clear is replaced by its hash after a successful login.
Outcome attempt(DbSession& db, const QString& login, const QString& password, Timing timing = {});

} // namespace LoginService
