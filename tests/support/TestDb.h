#pragma once

#include "base/DeploymentConfig.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// The private MariaDB that scripts/test.sh starts; its endpoint comes from VANTOREL_DB_*. A TestDb
// is the administrator's connection for set-up and checks; endpoint() is the shared application
// account, config() what the program starts with.
//
// VANTOREL_TEST_ACCOUNTS=own runs a test as a deployment of own accounts: config() then names the
// registrar, accounts are made with their own database identity, and accountEndpoint() is what the
// link connects with once an account has logged in.
class TestDb
{
public:
    // The administrator's connection to `database` (the test program's own when empty).
    explicit TestDb(const QString& database = {});
    ~TestDb();

    // Creates `name` (if new) with the schema and the accounts' grants the program runs with, and
    // (unless Without) what unit-sim's faults need beyond a unit's rights.
    enum class UnitFaults { With, Without };
    static void prepareDatabase(const QString& name, UnitFaults faults = UnitFaults::With);

    static DatabaseEndpoint endpoint();
    // A config as the program would read it, pointing at the test database.
    static DeploymentConfig config();
    static bool ownAccounts();
    // The endpoint of config(): the shared account, or with own accounts the registrar.
    static DatabaseEndpoint programEndpoint();
    // What the link uses for an account once it is logged in.
    static DatabaseEndpoint accountEndpoint(const QString& login, const QString& password);
    // The folder the test FTP server serves (scripts/ftp.sh), from VANTOREL_FTP_DIR.
    static QString ftpFolder();
    // A login no other test uses.
    static QString uniqueLogin(const QString& prefix);

    bool isOpen() const { return m_db.isOpen(); }
    QString error() const;

    using Binds = std::vector<std::pair<QString, QVariant>>;
    QSqlQuery exec(const QString& sql, const Binds& binds = {});
    QVariant value(const QString& sql, const Binds& binds = {});

    // The three rows of an account, as registration creates them, `password` stored as given; with
    // own accounts also the identity, whose password is `password`.
    void createAccount(const QString& login, const QString& password, const QString& eid = QStringLiteral("123456"));
    // An account the program logs in to with `password`, in the run's account mode.
    void createLoginAccount(const QString& login, const QString& password, const QString& eid = QStringLiteral("123456"));
    // An identity of its own for `login` with the role of accounts, made as the registration makes it.
    void createIdentity(const QString& login, const QString& password);
    void setLiveRecord(const QString& login, const QString& record, int secondsAgo = 0);

    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};
