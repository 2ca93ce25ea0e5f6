/*
 * Remembers passwords through QtKeychain jobs, each set up, started and left to delete itself once
 * it has finished. The calls return without waiting: a read hands its result to the caller's
 * callback later, and a failed write goes through writeRefused() to whoever registered for it.
 * reason() words a job's error for both the log and the user. MemorySecretStore instead answers
 * from its own table before read() returns.
 */
#include "app/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QLoggingCategory>
#include <QPointer>

// Warnings and errors are printed; trace and information only when asked (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcSecrets, "vantorel.secrets", QtWarningMsg)

namespace {
const QString service = QStringLiteral("Vantorel");

// What went wrong, said so that the log and the user can act on it (QtKeychain's own text is
// often "Unknown error").
Bilingual reason(const QKeychain::Job* job)
{
    // On Linux a session without a keychain service on its bus ends as "other error: Unknown error".
    const bool saysNothing = job->errorString().isEmpty() || job->errorString() == QLatin1String("Unknown error");
    switch (job->error()) {
    case QKeychain::OtherError:
        // An OtherError with a text of its own ends in the general message below, which quotes
        // that text and the code; an empty text or "Unknown error" falls through to the message
        // about no running service.
        if (!saysNothing)
            break;
        [[fallthrough]];
    case QKeychain::NoBackendAvailable:
        return {QStringLiteral("nie działa żaden magazyn haseł systemu (Secret Service, np. GNOME Keyring lub KWallet)"),
                QStringLiteral("no keychain service is running (Secret Service such as GNOME Keyring or KWallet)")};
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return {QStringLiteral("magazyn haseł odmówił dostępu"), QStringLiteral("the keychain refused access")};
    case QKeychain::NotImplemented:
        return {QStringLiteral("ten system nie ma magazynu haseł, którego program może użyć"),
                QStringLiteral("this system has no keychain the program can use")};
    default:
        break;
    }
    const QString code = QStringLiteral(" (%1: %2)").arg(int(job->error())).arg(job->errorString());
    return {QStringLiteral("błąd magazynu haseł") + code, QStringLiteral("the keychain failed") + code};
}
} // namespace

void KeychainSecretStore::read(const QString& key, const QObject* context, ReadDone done)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    // The job does not belong to the context and can finish after it is gone; the guard is then
    // null and done is not called. A null context has the same effect.
    QPointer<const QObject> guard(context);
    QObject::connect(job, &QKeychain::Job::finished, job, [guard, done = std::move(done)](QKeychain::Job* j) {
        if (!guard)
            return;
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (r->error() == QKeychain::NoError) {
            done(r->textData());
        } else {
            // An absent entry is the ordinary case of nothing remembered, so it is not logged;
            // done gets nullopt either way.
            if (r->error() != QKeychain::EntryNotFound)
                qCInfo(lcSecrets) << "keychain unavailable, no remembered password read:" << reason(r).en;
            done(std::nullopt);
        }
    });
    job->start();
}

void KeychainSecretStore::write(const QString& key, const QString& value)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, job, [this](QKeychain::Job* j) {
        if (j->error() == QKeychain::NoError)
            return;
        qCWarning(lcSecrets) << "password not remembered:" << reason(j).en;
        writeRefused(reason(j));
    });
    job->start();
}

void KeychainSecretStore::remove(const QString& key)
{
    // No handler is connected to this job, so a failed removal is neither logged nor reported.
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

void MemorySecretStore::read(const QString& key, const QObject* context, ReadDone done)
{
    Q_UNUSED(context);
    auto it = m_values.constFind(key);
    done(it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it));
}
