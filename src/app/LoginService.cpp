/*
 * Connects to the cloud database, checks a login and password against it and reports one Outcome.
 * attempt() picks a path by the endpoint's account mode; both paths wait in connect(), then run
 * the statement from firstReadSql(). The DbSession carries the connection, the identity and the
 * last error between these steps, so an error has to be read before the next call on the session.
 * claimIdentity() is a later step, for a password that a shared-account login has just accepted.
 */
#include "app/LoginService.h"

#include "app/PasswordHash.h"
#include "cloud/Connection.h"
#include "cloud/DatabaseLink.h"
#include "cloud/IdentityKey.h"
#include "cloud/LiveReads.h"
#include "cloud/Statement.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

// Warnings and errors are printed; trace and information only when asked (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcLogin, "vantorel.login", QtWarningMsg)

namespace LoginService {

namespace {

// Refused is kept apart from TimedOut because the two account modes read it differently:
// attemptOwn() turns it into NotFound, while failure() lets it end as TimedOut.
enum class Connected { Yes, Refused, Blocked, UnsafeLogin, TimedOut, NotTrusted, NotEncrypted };

// Tries to connect until the time limit; a server that refuses the login, or a link that cannot be
// encrypted as configured, is not asked again.
Connected connect(DbSession& db, const Timing& timing)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (;;) {
        if (db.ensureConnected())
            return Connected::Yes;
        if (isAccessDenied(db.lastSqlError()))
            return Connected::Refused;
        if (isLoginBlocked(db.lastSqlError()))
            return Connected::Blocked;
        if (isUnsafeLoginAsked(db.lastSqlError()))
            return Connected::UnsafeLogin;
        switch (tlsProblem(db.lastSqlError())) {
        case TlsProblem::NotTrusted:
            return Connected::NotTrusted;
        case TlsProblem::NotOffered:
            return Connected::NotEncrypted;
        case TlsProblem::None:
            break;
        }
        // The limit is tested after a failed attempt, so one attempt is made even with a limit of
        // 0. It can be overrun: with 10000 and 500 ms, a failure at 9900 ms still sleeps and tries
        // again at about 10400 ms. An interruption request is noticed here, not during the sleep.
        if (stopwatch.elapsed() >= timing.limitMs || QThread::currentThread()->isInterruptionRequested())
            return Connected::TimedOut;
        QThread::msleep(static_cast<unsigned long>(timing.retryMs));
    }
}

// A connection that could not be made. (The deployment's account refused is a broken installation,
// not the user's password: it is reported as the server not answering.)
Outcome failure(Connected c)
{
    switch (c) {
    case Connected::NotTrusted:
        return Outcome::ServerNotTrusted;
    case Connected::NotEncrypted:
        return Outcome::ServerNotEncrypted;
    case Connected::Blocked:
        return Outcome::Blocked;
    case Connected::UnsafeLogin:
        return Outcome::UnsafeLogin;
    default:
        return Outcome::TimedOut;
    }
}

// The account's row and its live state in one statement: the login check is also the first poll.
QString firstReadSql(DbSession& db, const QString& accountColumns)
{
    // The account columns come first, so the live columns start at the index equal to their
    // number: 1 for attemptOwn(), 2 for attemptShared(). LEFT JOIN keeps an account that has no
    // data row; an inner join would make it look unknown.
    return QStringLiteral("SELECT ") + accountColumns + QStringLiteral(", ") + LiveReads::columns(QStringLiteral("d.")) + QStringLiteral(" FROM ")
           + db.table(AccountTable::Customers) + QStringLiteral(" c LEFT JOIN ") + db.table(AccountTable::Data)
           + QStringLiteral(" d ON d.R_login = c.R_login WHERE c.R_login = :login AND BINARY c.R_login = :exact");
}

DbSession::Binds firstReadBinds(const QString& login)
{
    // One login goes out under three names. The WHERE clause uses :login and :exact; :exactLive is
    // not in the text spelled out above, which leaves the columns from LiveReads to use it.
    return {{QStringLiteral(":login"), login}, {QStringLiteral(":exact"), login}, {QStringLiteral(":exactLive"), login}};
}

void keepFirstRead(const Statement& row, int first, LiveReads::Live* out)
{
    // Null means that the caller does not want the live state. The values are taken here while the
    // statement still stands on the row, before the callers' finish().
    if (!out)
        return;
    out->ok = true;
    LiveReads::readColumns(row, first, *out);
}

Outcome attemptOwn(DbSession& db, const QString& login, const QString& password, const Timing& timing, LiveReads::Live* first)
{
    // The identity is set before connecting, because here the connection itself is the password
    // check. Each failure path below signs out again, so the session does not keep an identity
    // whose login failed; success leaves it signed in.
    db.signIn(login, password);
    if (const Connected c = connect(db, timing); c != Connected::Yes) {
        db.signOut();
        return c == Connected::Refused ? Outcome::NotFound : failure(c);
    }
    // The identity alone is not an account: its rows must be there too.
    const LiveReads::CheckTrace trace;
    auto q = db.exec(firstReadSql(db, QStringLiteral("c.R_login")), firstReadBinds(login));
    if (!q) {
        db.signOut();
        return Outcome::QueryFailed;
    }
    const bool found = q->next() && q->value(0).toString() == login;
    if (found)
        keepFirstRead(*q, 1, first);
    q->finish();
    if (!found) {
        db.signOut();
        return Outcome::NotFound;
    }
    return Outcome::Success;
}

Outcome attemptShared(DbSession& db, const QString& login, const QString& password, const Timing& timing, LiveReads::Live* first)
{
    if (const Connected c = connect(db, timing); c != Connected::Yes)
        return failure(c);

    // The column compares case-insensitively (and uses its index); BINARY makes it exact.
    const LiveReads::CheckTrace trace;
    auto q = db.exec(firstReadSql(db, QStringLiteral("c.R_login, c.R_pass")), firstReadBinds(login));
    if (!q)
        return Outcome::QueryFailed;

    bool found = false;
    bool rehash = false;
    // A row with a NULL or a password that does not match is passed over, and the first match ends
    // the loop. An unknown login and a wrong password both come out as NotFound, so the caller
    // cannot tell them apart.
    while (q->next()) {
        if (q->value(0).isNull() || q->value(1).isNull() || q->value(0).toString() != login)
            continue;
        const auto verdict = PasswordHash::verify(q->value(1).toString(), password);
        if (verdict.matches) {
            found = true;
            rehash = verdict.needsRehash;
            keepFirstRead(*q, 2, first);
            break;
        }
    }
    q->finish();
    if (!found)
        return Outcome::NotFound;

    // The login has succeeded by now and nothing here changes that: an empty hash skips the
    // UPDATE, and a failed UPDATE is only logged. The stored value then stays, and the next login
    // tries to replace it again.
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

// Blocks the calling thread, since connect() sleeps between attempts. firstRead is written on
// Success alone; with any other outcome it keeps what the caller put there.
Outcome attempt(DbSession& db, const QString& login, const QString& password, Timing timing, LiveReads::Live* firstRead)
{
    if (db.endpoint().accounts == AccountMode::Own)
        return attemptOwn(db, login, password, timing, firstRead);
    return attemptShared(db, login, password, timing, firstRead);
}

Claim claimIdentity(DbSession& db, const QString& login, const QString& password)
{
    // The call gets a key derived from the password, not the password itself. Without a key the
    // result is the same as from a cloud that does not offer the move.
    const QString key = IdentityKey::fromPassword(password);
    if (key.isEmpty())
        return Claim::NotOffered;
    // Not retried: a second call after a lost answer would only be told the identity exists.
    if (db.exec(QStringLiteral("CALL claim_identity(:login, :key)"), {{QStringLiteral(":login"), login}, {QStringLiteral(":key"), key}},
                DbSession::Retry::Never)) {
        qCInfo(lcLogin) << "the account has its own database identity now";
        return Claim::Created;
    }
    // 1305/1370: this cloud does not offer the move (yet, or any more).
    if (db.lastErrorCode() != QLatin1String("30013")) {
        // A lost answer ends here too, although the server may have created the identity. A later
        // claim would then get 30013, open the identity with the same password and return
        // OwnAlready.
        qCDebug(lcLogin) << "no identity claimed:" << db.lastErrorCode() << db.lastError();
        return Claim::NotOffered;
    }
    // The account has an identity: does it take the password the account's row just took?
    DatabaseEndpoint own = db.endpoint();
    // The endpoint is a copy and the trial uses a Connection of its own, so the session keeps its
    // shared-account mode whatever the trial shows.
    own.accounts = AccountMode::Own;
    Connection identity;
    QSqlError error;
    if (identity.open(own, Connection::Identity{login, password}, error))
        return Claim::OwnAlready;
    // An explicit denial is the one proof that the password is not the identity's. A network or
    // encryption failure says nothing about the owner, so nobody is accused.
    if (!isAccessDenied(error)) {
        qCInfo(lcLogin) << "the account's identity could not be tried:" << error.nativeErrorCode() << error.text();
        return Claim::NotOffered;
    }
    qCWarning(lcLogin) << "the account's identity does not take its owner's password: someone else claimed it";
    if (!db.exec(QStringLiteral("CALL report_contested_identity(:login)"), {{QStringLiteral(":login"), login}}))
        qCWarning(lcLogin) << "the claim could not be reported to the cloud's operator:" << db.lastError();
    return Claim::TakenByAnother;
}

Bilingual takenByAnotherMessage(const QString& login)
{
    return {QStringLiteral("Konto „%1” zostało już przeniesione na własne logowanie w chmurze, ale nie z Twoim hasłem: zrobił to ktoś "
                           "inny. Operator chmury otrzymał zgłoszenie. Skontaktuj się z nim, aby odzyskać konto.")
                .arg(login),
            QStringLiteral("The account “%1” has already been moved to a login of its own in the cloud, but not with your password: "
                           "someone else did it. The cloud's operator has been told. Contact them to get the account back.")
                .arg(login)};
}

// Success gives an empty text as well, so callers have to look at the outcome itself; TimedOut,
// QueryFailed and NotFound need wording from elsewhere.
Bilingual refusal(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Blocked:
        return {QStringLiteral("Zbyt wiele błędnych haseł dla tego loginu. Serwer przyjmie kolejną próbę za około minutę."),
                QStringLiteral("Too many wrong passwords for this login. The server takes the next try in about a minute.")};
    case Outcome::UnsafeLogin:
        return {QStringLiteral("Połączenie odrzucone: serwer (albo ktoś po drodze) zażądał hasła w postaci, która by je ujawniła. "
                               "Hasło nie zostało wysłane."),
                QStringLiteral("Connection refused: the server (or something on the way) asked for the password in a form that would "
                               "give it away. Your password was not sent.")};
    case Outcome::ServerNotTrusted:
        return {QStringLiteral("Połączenie odrzucone: certyfikat serwera nie jest zaufany (wystawił go ktoś inny albo należy do innego "
                               "serwera). Login i hasło nie zostały wysłane."),
                QStringLiteral("Connection refused: the server's certificate is not trusted (another issuer, or another server's). "
                               "Your login and password were not sent.")};
    case Outcome::ServerNotEncrypted:
        return {QStringLiteral("Połączenie odrzucone: serwer nie oferuje szyfrowania, a konfiguracja go wymaga ([database] tls=required). "
                               "Login i hasło nie zostały wysłane."),
                QStringLiteral("Connection refused: the server offers no encryption and the configuration requires it ([database] "
                               "tls=required). Your login and password were not sent.")};
    default:
        return {};
    }
}

} // namespace LoginService
