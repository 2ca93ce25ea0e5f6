#pragma once

#include "base/Bilingual.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Where passwords are remembered. The program uses the operating system's keychain; where no
// keychain is available a password is simply not remembered.
class SecretStore
{
public:
    using ReadDone = std::function<void(std::optional<QString>)>;

    virtual ~SecretStore() = default;
    // Calls `done` on the calling thread, later or at once, with the secret or nullopt.
    virtual void read(const QString& key, const QObject* context, ReadDone done) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;

    // Told, on the calling thread, when a secret could not be remembered and why, in the user's
    // words: the program says so once rather than leave the user to find the password missing.
    void onWriteRefused(std::function<void(const Bilingual& reason)> told) { m_writeRefused = std::move(told); }

protected:
    void writeRefused(const Bilingual& reason) const
    {
        if (m_writeRefused)
            m_writeRefused(reason);
    }

private:
    std::function<void(const Bilingual&)> m_writeRefused;
};

// The operating system's keychain (QtKeychain) under the service name "Vantorel".
class KeychainSecretStore final : public SecretStore
{
public:
    void read(const QString& key, const QObject* context, ReadDone done) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
};

// Keeps secrets in memory only: tests, and machines where no keychain is wanted.
class MemorySecretStore final : public SecretStore
{
public:
    void read(const QString& key, const QObject* context, ReadDone done) override;
    void write(const QString& key, const QString& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }
    const QHash<QString, QString>& values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};
