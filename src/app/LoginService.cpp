#include "app/LoginService.h"

#include "app/PasswordHash.h"
#include "cloud/DatabaseLink.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcLogin, "vantorel.login")

namespace LoginService {

Outcome attempt(DbSession& db, const QString& login, const QString& password, Timing timing)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    bool connected = db.EnsureMyConnection();
    while (!connected && stopwatch.elapsed() < timing.limitMs && !QThread::currentThread()->isInterruptionRequested()) {
        QThread::msleep(static_cast<unsigned long>(timing.retryMs));
        connected = db.EnsureMyConnection();
    }
    if (!connected)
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

} // namespace LoginService
