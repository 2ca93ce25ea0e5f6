#include "app/LoginService.h"

#include "app/PasswordHash.h"
#include "cloud/DatabaseLink.h"
#include "cloud/IdentityKey.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcLogin, "vantorel.login")

namespace LoginService {

namespace {

enum class Connected { Yes, Refused, TimedOut };

// Tries to connect until the time limit; a server that refuses the login is not asked again.
Connected connect(DbSession& db, const Timing& timing)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (;;) {
        if (db.EnsureMyConnection())
            return Connected::Yes;
        if (db.lastErrorCode() == QLatin1String("1045") || db.lastErrorCode() == QLatin1String("1698"))
            return Connected::Refused;
        if (stopwatch.elapsed() >= timing.limitMs || QThread::currentThread()->isInterruptionRequested())
            return Connected::TimedOut;
        QThread::msleep(static_cast<unsigned long>(timing.retryMs));
    }
}

Outcome attemptOwn(DbSession& db, const QString& login, const QString& password, const Timing& timing)
{
    db.signIn(login, password);
    switch (connect(db, timing)) {
    case Connected::Yes:
        break;
    case Connected::Refused:
        db.signOut();
        return Outcome::NotFound;
    case Connected::TimedOut:
        db.signOut();
        return Outcome::TimedOut;
    }
    // The identity alone is not an account: its rows must be there too.
    auto q = db.exec(QStringLiteral("SELECT R_login FROM my_customer WHERE R_login = :login AND BINARY R_login = :exact"),
                     {{QStringLiteral(":login"), login}, {QStringLiteral(":exact"), login}});
    if (!q) {
        db.signOut();
        return Outcome::QueryFailed;
    }
    const bool found = q->next() && q->value(0).toString() == login;
    q->finish();
    if (!found) {
        db.signOut();
        return Outcome::NotFound;
    }
    return Outcome::Success;
}

Outcome attemptShared(DbSession& db, const QString& login, const QString& password, const Timing& timing)
{
    if (connect(db, timing) != Connected::Yes)
        return Outcome::TimedOut;

    // The column compares case-insensitively (and uses its index); BINARY makes it exact.
    auto q = db.exec(QStringLiteral("SELECT R_login, R_pass FROM re_customers "
                                    "WHERE R_login = :login AND BINARY R_login = :exact"),
                     {{QStringLiteral(":login"), login}, {QStringLiteral(":exact"), login}});
    if (!q)
        return Outcome::QueryFailed;

    bool found = false;
    bool rehash = false;
    while (q->next()) {
        if (q->value(0).isNull() || q->value(1).isNull() || q->value(0).toString() != login)
            continue;
        const auto verdict = PasswordHash::verify(q->value(1).toString(), password);
        if (verdict.matches) {
            found = true;
            rehash = verdict.needsRehash;
            break;
        }
    }
    q->finish();
    if (!found)
        return Outcome::NotFound;

    if (rehash) {
        const QString hashed = PasswordHash::hash(password);
        if (!hashed.isEmpty()
            && !db.exec(QStringLiteral("UPDATE re_customers SET R_pass = :pass WHERE R_login = :login AND BINARY R_login = :exact"),
                        {{QStringLiteral(":pass"), hashed}, {QStringLiteral(":login"), login}, {QStringLiteral(":exact"), login}})) {
            qCWarning(lcLogin) << "could not store the password hash; it stays as it was";
        }
    }
    return Outcome::Success;
}

} // namespace

Outcome attempt(DbSession& db, const QString& login, const QString& password, Timing timing)
{
    if (db.endpoint().accounts == AccountMode::Own)
        return attemptOwn(db, login, password, timing);
    return attemptShared(db, login, password, timing);
}

bool claimIdentity(DbSession& db, const QString& login, const QString& password)
{
    const QString key = IdentityKey::fromPassword(password);
    if (key.isEmpty())
        return false;
    // Not retried: a second call after a lost answer would only be told the identity exists.
    if (db.exec(QStringLiteral("CALL claim_identity(:login, :key)"), {{QStringLiteral(":login"), login}, {QStringLiteral(":key"), key}},
                DbSession::Retry::Never)) {
        qCInfo(lcLogin) << "the account has its own database identity now";
        return true;
    }
    // 30013: it has one already; 1305/1370: this cloud does not offer the move (yet, or any more).
    qCDebug(lcLogin) << "no identity claimed:" << db.lastErrorCode() << db.lastError();
    return false;
}

} // namespace LoginService
