#include "cloud/DatabaseLink.h"
#include "support/TcpForwarder.h"
#include "support/GaleraCluster.h"
#include "support/TestDb.h"
#include "unit/CommandWord.h"
#include "unit/ParameterSaver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlError>
#include <QTest>

Q_DECLARE_METATYPE(SaveOutcome)

// Against the three-node Galera cluster of scripts/cluster.sh (VANTOREL_DB_HOSTS, its run folder
// in VANTOREL_CLUSTER_RUN): the link follows the cluster, and saves keep their meaning across nodes.
namespace {

// The administrator's connection to one node.
QSqlDatabase nodeAdmin(const QString& name, const DatabaseNode& node)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(node.host);
    db.setPort(node.port);
    db.setDatabaseName(qEnvironmentVariable("VANTOREL_DB_NAME"));
    db.setUserName(qEnvironmentVariable("VANTOREL_DB_ADMIN_USER"));
    db.setPassword(qEnvironmentVariable("VANTOREL_DB_ADMIN_PASSWORD"));
    db.setConnectOptions(QStringLiteral("SSL_CA=") + qEnvironmentVariable("VANTOREL_DB_CA"));
    db.open();
    return db;
}

QString wsrepStatus(const DatabaseNode& node, const char* name)
{
    const QString connection = QStringLiteral("status-%1").arg(node.port);
    QString value;
    {
        QSqlDatabase db = nodeAdmin(connection, node);
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SHOW STATUS LIKE '%1'").arg(QLatin1String(name))) && q.next())
            value = q.value(1).toString();
    }
    QSqlDatabase::removeDatabase(connection);
    return value;
}

// The port of the node that answers a read of the account's rows (a node outside the primary
// component answers a statement without tables, but refuses this one).
int serverPort(DbSession& s)
{
    Statement* q = s.exec(QStringLiteral("SELECT @@port FROM re_parameters LIMIT 1"));
    return q && q->next() ? q->value(0).toInt() : -1;
}

// A node cut off from the others for as long as it lives (Galera's gmcast.isolate), then let back.
struct Isolation
{
    explicit Isolation(const DatabaseNode& node) : node(node) { set(1); }
    ~Isolation() { set(0); }
    void set(int on)
    {
        const QString name = QStringLiteral("isolate");
        {
            QSqlDatabase db = nodeAdmin(name, node);
            QSqlQuery(db).exec(QStringLiteral("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=%1'").arg(on));
        }
        QSqlDatabase::removeDatabase(name);
    }
    DatabaseNode node;
};

} // namespace

class TestCluster : public QObject
{
    Q_OBJECT

    const QList<DatabaseNode> nodes = GaleraCluster::nodes();
    TestDb admin;
    const QString login = TestDb::uniqueLogin(QStringLiteral("cl"));

    // The account's endpoint over the given servers, in that order.
    DatabaseEndpoint over(const QList<DatabaseNode>& servers) const
    {
        DatabaseEndpoint ep = TestDb::accountEndpoint(login, QStringLiteral("pw"));
        ep.nodes = servers;
        ep.host = servers.constFirst().host;
        ep.port = servers.constFirst().port;
        return ep;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<SaveOutcome>();
        QVERIFY2(nodes.size() == 3, "VANTOREL_DB_HOSTS names the cluster's three nodes (scripts/cluster.sh)");
        admin.createAccount(login, QStringLiteral("pw"));
        // Checks read what every node has committed.
        admin.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    }

    // The program and the unit write the same word at once through different nodes, 16 times:
    // Galera certifies one write and makes the other retry (the server its autocommit, the link a
    // refused statement once); no change is lost and no save fails.
    void saveRaceOnTwoNodes()
    {
        DatabaseLink link(over({nodes.at(1)}));
        const QString name = QStringLiteral("unit-on-node-3");
        {
            QSqlDatabase unit = nodeAdmin(name, nodes.at(2));
            QVERIFY2(unit.isOpen(), qPrintable(unit.lastError().text()));
            // Like the program, the unit's stand-in works on what the cluster committed before its
            // statement: the round's reset, written through the first node, among it.
            QSqlQuery(unit).exec(QStringLiteral("SET SESSION wsrep_sync_wait = 3"));
            for (int round = 0; round < 16; ++round) {
                admin.exec(QStringLiteral("UPDATE re_parameters SET R_command = '0000000000000000' WHERE R_login = :l"),
                           {{QStringLiteral(":l"), login}});
                std::optional<CommandWord::Written> written;
                const QString record = QStringLiteral("REC%1").arg(round);
                const QString who = login;
                link.post(this, [who, record](DbSession& s) { return CommandWord::setFlag(s, who, CommandWord::parametersWritten, record); },
                          [&](CommandWord::Written w) { written = w; });
                QSqlQuery q(unit);
                const bool unitWrote = q.exec(QStringLiteral("UPDATE re_parameters SET R_command = INSERT(R_command, 3, 1, '1') "
                                                             "WHERE R_login = '%1'").arg(login));
                QTRY_VERIFY(written);
                QVERIFY2(written->ok, qPrintable(QStringLiteral("round %1").arg(round)));
                const QString word =
                    admin.value(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), login}})
                        .toString();
                QVERIFY2(word.at(0) == u'1', qPrintable(QStringLiteral("round %1: %2").arg(round).arg(word)));
                if (unitWrote)
                    QVERIFY2(word.at(2) == u'1', qPrintable(QStringLiteral("round %1: %2, the unit's write lost").arg(round).arg(word)));
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A node that leaves the primary component stops serving: a new connection skips it, and an
    // open one moves on at its next statement.
    void aNodeThatIsNotReadyIsSkipped()
    {
        DbSession session(over({nodes.at(1), nodes.at(2), nodes.at(0)}));
        QCOMPARE(serverPort(session), nodes.at(1).port);
        {
            const Isolation cutOff(nodes.at(1));
            QTRY_COMPARE_WITH_TIMEOUT(wsrepStatus(nodes.at(1), "wsrep_ready"), QStringLiteral("OFF"), 20000);
            QCOMPARE(serverPort(session), nodes.at(2).port); // the open connection moved on
            DbSession fresh(over({nodes.at(1), nodes.at(0)}));
            QCOMPARE(serverPort(fresh), nodes.at(0).port); // a new one's first read moved on too
        }
        QTRY_COMPARE_WITH_TIMEOUT(wsrepStatus(nodes.at(1), "wsrep_ready"), QStringLiteral("ON"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(wsrepStatus(nodes.at(0), "wsrep_cluster_size"), QStringLiteral("3"), 60000);
    }

    // The path to a node goes while saves are on their way: each save ends stored once on another
    // node or says that it is not known whether it was stored; never a false "stored", and a word
    // the unit has cleared is not set again by a late retry.
    void aSaveWhoseNodeGoesIsStoredOnceOrNotKnown()
    {
        for (const int dropAfterMs : {0, 5, 15, 40}) {
            TcpForwarder path(quint16(nodes.at(1).port));
            QVERIFY(path.isListening());
            DatabaseLink link(over({{QStringLiteral("127.0.0.1"), path.port()}, nodes.at(2)}));
            ParameterSaver saver(link);
            saver.setTiming({0, 20, 50, 5000, 60000, 200});
            admin.exec(QStringLiteral("UPDATE re_parameters SET R_command = '0000000000000000', Write_Param = 'OLD' WHERE R_login = :l"),
                       {{QStringLiteral(":l"), login}});
            QSignalSpy finished(&saver, &ParameterSaver::saveFinished);
            const QString record = QStringLiteral("MINE%1").arg(dropAfterMs);
            saver.save(login, record);
            QTest::qWait(dropAfterMs);
            path.close();
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
            const auto outcome = finished.at(0).at(1).value<SaveOutcome>();
            const TestDb::Binds who{{QStringLiteral(":l"), login}};
            const QString stored = admin.value(QStringLiteral("SELECT Write_Param FROM re_parameters WHERE R_login = :l"), who).toString();
            QVERIFY2(outcome == SaveOutcome::Matched || outcome == SaveOutcome::TimedOut,
                     qPrintable(QStringLiteral("after %1 ms: outcome %2").arg(dropAfterMs).arg(int(outcome))));
            if (outcome == SaveOutcome::Matched)
                QCOMPARE(stored, record);
            // The unit takes what is there; nothing sets the flag again afterwards.
            admin.exec(QStringLiteral("UPDATE re_parameters SET R_command = '0000000000000000' WHERE R_login = :l"), who);
            QTest::qWait(600);
            QCOMPARE(admin.value(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :l"), who).toString(),
                     QStringLiteral("0000000000000000"));
        }
    }

    // A node killed under a polling client: the next statement runs on the next node at once.
    void aKilledNodeIsLeftForTheNext()
    {
        DbSession session(over({nodes.at(1), nodes.at(2), nodes.at(0)}));
        QCOMPARE(serverPort(session), nodes.at(1).port);
        QVERIFY(GaleraCluster::run({QStringLiteral("kill"), QStringLiteral("2")}));
        QElapsedTimer took;
        took.start();
        QCOMPARE(serverPort(session), nodes.at(2).port);
        qInfo("first statement after the kill answered by the next node in %lld ms", took.elapsed());
        QVERIFY(took.elapsed() < 5000); // one connect time-out at most
        // Reconnecting again later does not go back to the dead node first.
        session.close();
        took.restart();
        QCOMPARE(serverPort(session), nodes.at(2).port);
        QVERIFY(took.elapsed() < 2000);
        QVERIFY(GaleraCluster::run({QStringLiteral("revive"), QStringLiteral("2")}));
        QCOMPARE(wsrepStatus(nodes.at(1), "wsrep_cluster_size"), QStringLiteral("3"));
    }
};

QTEST_GUILESS_MAIN(TestCluster)
#include "tst_cluster.moc"
