/*
 * Keeps passwords behind one interface, either in the operating system's keychain or in a hash in
 * memory. Each keychain call creates a job on the heap, starts it and returns at once; the job
 * deletes itself after it has finished. A failed keychain read reaches the caller as nullopt, and
 * a failed write leaves only a log line.
 */
#include "app/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QLoggingCategory>
#include <QPointer>

// Warnings and errors are printed; trace and information only when asked (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcSecrets, "vantorel.secrets", QtWarningMsg)

namespace {
const QString service = QStringLiteral("Vantorel");
}

void KeychainSecretStore::read(const QString& key, const QObject* context, ReadDone done)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    // The job can outlive the context, so the callback checks this guard first; without it `done`
    // could touch a destroyed object.
    QPointer<const QObject> guard(context);
    QObject::connect(job, &QKeychain::Job::finished, job, [guard, done = std::move(done)](QKeychain::Job* j) {
        if (!guard)
            return;
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (r->error() == QKeychain::NoError) {
            done(r->textData());
        } else {
            // A missing entry is normal before anything was saved, so it is not logged.
            if (r->error() != QKeychain::EntryNotFound)
                qCInfo(lcSecrets) << "keychain unavailable, password not remembered:" << r->errorString();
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
    QObject::connect(job, &QKeychain::Job::finished, job, [](QKeychain::Job* j) {
        if (j->error() != QKeychain::NoError)
            qCInfo(lcSecrets) << "keychain unavailable, password not remembered:" << j->errorString();
    });
    job->start();
}

void KeychainSecretStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

void MemorySecretStore::read(const QString& key, const QObject* context, ReadDone done)
{
    Q_UNUSED(context);
    // Answers before returning, so `done` must not rely on anything the caller sets up after the
    // call.
    auto it = m_values.constFind(key);
    done(it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it));
}
