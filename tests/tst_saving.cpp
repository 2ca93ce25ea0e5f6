#include "cloud/DatabaseLink.h"
#include "support/TcpForwarder.h"
#include "support/TestDb.h"
#include "support/UnitSimProcess.h"
#include "unit/CommandWord.h"
#include "unit/Limits.h"
#include "unit/ParamRecord.h"
#include "unit/ParameterSaver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(SaveOutcome)

namespace {

QString word(TestDb& db, const QString& login)
{
    return db.value(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), login}})
        .toString();
}

QString defaultRecord()
{
    UnitSettings s;
    Limits::applyOutputConflict(s);
    return ParamRecord::encode(s).record;
}

} // namespace

class TestSaving : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        Fixture() { db.createAccount(login, QStringLiteral("x")); }
        TestDb db;
        QString login = TestDb::uniqueLogin(QStringLiteral("save"));
        DatabaseLink link{TestDb::accountEndpoint(login, QStringLiteral("x"))};
        ParameterSaver saver{link};
    };

private slots:
    void initTestCase() { qRegisterMetaType<SaveOutcome>(); }

    // The unit sets the filter request while our read-modify-write waits for the row: both
    // requests must survive.
    void concurrentChangeIsNotLost()
    {
        Fixture f;
        TestDb unit;
        QVERIFY(unit.db().transaction());
        unit.exec(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :l FOR UPDATE"),
                  {{QStringLiteral(":l"), f.login}});
        std::optional<CommandWord::Written> written;
        const QString login = f.login;
        f.link.post(this, [login](DbSession& s) { return CommandWord::setFlag(s, login, CommandWord::parametersWritten, QStringLiteral("REC")); },
                    [&](CommandWord::Written w) { written = w; });
        QTest::qWait(400);
        QVERIFY(!written);
        unit.exec(QStringLiteral("UPDATE re_parameters SET R_command = '0010000000000000' WHERE R_login = :l"),
                  {{QStringLiteral(":l"), f.login}});
        QVERIFY(unit.db().commit());
        QTRY_VERIFY(written);
        QVERIFY(written->ok);
        QCOMPARE(word(f.db, f.login), QStringLiteral("1010000000000000"));
        QCOMPARE(f.db.value(QStringLiteral("SELECT Write_Param FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), f.login}}).toString(),
                 QStringLiteral("REC"));
    }

    // A flag still set means the unit may be reading the previous record: nothing is written and
    // the save is told so, whatever the word holds when it is read again. Without that condition a
    // flag already set is a success.
    void aSetFlagIsBusyNotStored()
    {
        Fixture f;
        f.db.exec(QStringLiteral("UPDATE re_parameters SET R_command = '1000000000000000', Write_Param = 'OLD' WHERE R_login = :l"),
                  {{QStringLiteral(":l"), f.login}});
        std::optional<CommandWord::Written> busy, again;
        const QString login = f.login;
        f.link.post(this, [login](DbSession& s) { return CommandWord::setFlag(s, login, CommandWord::parametersWritten, QStringLiteral("NEW"), true); },
                    [&](CommandWord::Written w) { busy = w; });
        QTRY_VERIFY(busy);
        QVERIFY(busy->busy);
        QVERIFY(!busy->ok);
        QCOMPARE(f.db.value(QStringLiteral("SELECT Write_Param FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), f.login}}).toString(),
                 QStringLiteral("OLD"));
        f.link.post(this, [login](DbSession& s) { return CommandWord::setFlag(s, login, CommandWord::parametersWritten); },
                    [&](CommandWord::Written w) { again = w; });
        QTRY_VERIFY(again);
        QVERIFY(again->ok);
        QVERIFY(!again->busy);
    }

    // A request whose answer is lost with its connection is never simply sent again: the row
    // says whether it was applied. A flag still set was; a record there is stored; a flag the unit
    // has cleared meanwhile may have been applied and acted on, or never applied: not known, and
    // not set a second time (the unit would reset the filter, or update its module, twice).
    void lostAnswersAreNotSentAgain_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<bool>("unitActsFirst");
        QTest::addColumn<QString>("expected"); // ok, unknown
        QTest::newRow("filter reset, the unit has not looked yet") << CommandWord::filterReset << false << false << "ok";
        QTest::newRow("filter reset the unit carried out already") << CommandWord::filterReset << false << true << "unknown";
        QTest::newRow("Wi-Fi module request the unit took already") << CommandWord::wifiModuleUpdate << false << true << "unknown";
        QTest::newRow("save whose record the unit took already") << CommandWord::parametersWritten << true << true << "ok";
    }
    void lostAnswersAreNotSentAgain()
    {
        QFETCH(int, position);
        QFETCH(bool, withRecord);
        QFETCH(bool, unitActsFirst);
        QFETCH(QString, expected);
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("lost"));
        db.createAccount(login, QStringLiteral("x"));
        DatabaseEndpoint ep = TestDb::accountEndpoint(login, QStringLiteral("x"));
        TcpForwarder path(quint16(ep.port));
        ep.port = path.port();
        DatabaseLink link(ep);
        std::optional<CommandWord::Read> warm;
        link.post(this, [login](DbSession& s) { return CommandWord::read(s, login); }, [&](CommandWord::Read r) { warm = r; });
        QTRY_VERIFY(warm && warm->ok);
        // The unit, meanwhile, clears the flag the write set: what it does when it acts on it.
        path.loseNextAnswer([&] {
            if (unitActsFirst)
                db.exec(QStringLiteral("UPDATE re_parameters SET R_command = '0000000000000000' WHERE R_login = :l"),
                        {{QStringLiteral(":l"), login}});
        });
        std::optional<CommandWord::Written> written;
        const QString record = QStringLiteral("MINE");
        link.post(this, [=](DbSession& s) {
            return position == CommandWord::wifiModuleUpdate ? CommandWord::setPosition(s, login, position, u'1')
                                                              : CommandWord::setFlag(s, login, position,
                                                                                     withRecord ? std::optional<QString>(record) : std::nullopt);
        }, [&](CommandWord::Written w) { written = w; });
        QTRY_VERIFY_WITH_TIMEOUT(written, 20000);
        QCOMPARE(written->unknown, expected == QLatin1String("unknown"));
        QCOMPARE(written->ok, expected == QLatin1String("ok"));
        const QChar now = word(db, login).at(position - 1);
        QCOMPARE(now, unitActsFirst ? u'0' : u'1'); // never set again after the unit cleared it
        if (withRecord)
            QCOMPARE(db.value(QStringLiteral("SELECT Write_Param FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), login}})
                         .toString(),
                     record);
    }

    // The store went through and then the path went: the read-back cannot confirm it, and the
    // save, which the store itself said was stored, is said as stored; the filter reset too.
    void storedIsSaidStoredWhenTheReadBackFails()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("rb"));
        db.createAccount(login, QStringLiteral("x"));
        DatabaseEndpoint ep = TestDb::accountEndpoint(login, QStringLiteral("x"));
        ep.connectTimeoutSeconds = 1;
        TcpForwarder path(quint16(ep.port));
        ep.port = path.port();
        DatabaseLink link(ep);
        ParameterSaver saver(link);
        saver.setTiming({0, 3, 20});
        QSignalSpy finished(&saver, &ParameterSaver::saveFinished);
        QSignalSpy filter(&saver, &ParameterSaver::filterResetFinished);
        std::optional<CommandWord::Read> warm;
        link.post(this, [login](DbSession& s) { return CommandWord::read(s, login); }, [&](CommandWord::Read r) { warm = r; });
        QTRY_VERIFY(warm && warm->ok);
        path.goAwayAfter(1); // the store goes through; the read-back does not
        saver.save(login, QStringLiteral("STORED"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(finished.at(0).at(1).value<SaveOutcome>(), SaveOutcome::Matched);
        QCOMPARE(db.value(QStringLiteral("SELECT Write_Param FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), login}}).toString(),
                 QStringLiteral("STORED"));
        QVERIFY(path.listen(ep.port));
        warm.reset();
        link.post(this, [login](DbSession& s) { return CommandWord::read(s, login); }, [&](CommandWord::Read r) { warm = r; });
        QTRY_VERIFY(warm && warm->ok);
        path.goAwayAfter(1);
        saver.resetFilter(login);
        QTRY_COMPARE_WITH_TIMEOUT(filter.count(), 1, 15000);
        QCOMPARE(filter.at(0).at(0).value<FilterResetOutcome>(), FilterResetOutcome::Stored);
        QCOMPARE(word(db, login).at(CommandWord::filterReset - 1), u'1');
    }

    // The answer to a stored save was lost and the save tried again: the record that waits for the
    // unit is its own. It counts as stored (once), not as the previous settings the unit has yet
    // to take, and the unit is not given it a second time.
    void retryRecognisesItsOwnStoredRecord()
    {
        Fixture f;
        f.db.exec(QStringLiteral("UPDATE re_parameters SET R_command = '1000000000000000', Write_Param = 'MINE' WHERE R_login = :l"),
                  {{QStringLiteral(":l"), f.login}});
        QSignalSpy waiting(&f.saver, &ParameterSaver::waitingForUnit);
        QSignalSpy finished(&f.saver, &ParameterSaver::saveFinished);
        f.saver.setTiming({0, 20, 50, 30000, 60000, 200});
        f.saver.save(f.login, QStringLiteral("MINE"));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).value<SaveOutcome>(), SaveOutcome::Matched);
        QCOMPARE(waiting.count(), 0);
        QCOMPARE(word(f.db, f.login), QStringLiteral("1000000000000000"));
        // Another record still waits for the unit to take the one there.
        std::optional<CommandWord::Written> other;
        const QString login = f.login;
        f.link.post(this, [login](DbSession& s) { return CommandWord::setFlag(s, login, CommandWord::parametersWritten, QStringLiteral("THEIRS"), true); },
                    [&](CommandWord::Written w) { other = w; });
        QTRY_VERIFY(other);
        QVERIFY(other->busy);
    }

    // The statements the program runs on the word, with the words a row may hold: one position
    // set, every other kept; a marked, short or empty word starts from zeros; a position outside
    // 1..16 writes nothing.
    void commandWordStatements_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("value"); // "1" through setFlag, else setPosition
        QTest::addColumn<QString>("written"); // empty: refused, the row unchanged
        QTest::newRow("save on a marked word") << "____123456789012" << 1 << "1" << "1000000000000000";
        QTest::newRow("filter on a marked word") << "____123456789012" << 3 << "1" << "0010000000000000";
        QTest::newRow("save keeps a pending filter reset") << "0010000000000000" << 1 << "1" << "1010000000000000";
        QTest::newRow("filter on 01") << "01" << 3 << "1" << "0010000000000000";
        QTest::newRow("save on 01") << "01" << 1 << "1" << "11";
        QTest::newRow("save on nothing") << "" << 1 << "1" << "1000000000000000";
        QTest::newRow("save keeps a failed update answer") << "0000002000000000" << 1 << "1" << "1000002000000000";
        QTest::newRow("configuration mode on") << "1010000000000000" << 6 << "=1" << "1010010000000000";
        QTest::newRow("configuration mode off") << "1010010000000000" << 6 << "=0" << "1010000000000000";
        QTest::newRow("Wi-Fi module on nothing") << "" << 7 << "=1" << "0000001000000000";
        QTest::newRow("position 0 is refused") << "0000000000000000" << 0 << "1" << "";
        QTest::newRow("position 17 is refused") << "0000000000000000" << 17 << "=1" << "";
        QTest::newRow("position -3 is refused") << "" << -3 << "1" << "";
    }
    void commandWordStatements()
    {
        QFETCH(QString, stored);
        QFETCH(int, position);
        QFETCH(QString, value);
        QFETCH(QString, written);
        Fixture f;
        f.db.exec(QStringLiteral("UPDATE re_parameters SET R_command = :w WHERE R_login = :l"), {{QStringLiteral(":w"), stored}, {QStringLiteral(":l"), f.login}});
        std::optional<CommandWord::Written> result;
        const QString login = f.login;
        f.link.post(this, [=](DbSession& s) {
            return value.startsWith(u'=') ? CommandWord::setPosition(s, login, position, value.at(1)) : CommandWord::setFlag(s, login, position);
        }, [&](CommandWord::Written w) { result = w; });
        QTRY_VERIFY(result);
        QCOMPARE(result->ok, !written.isEmpty());
        QCOMPARE(word(f.db, f.login), written.isEmpty() ? stored : written);
    }

    // The whole journey with the simulated unit: stored, read back, taken, acknowledged, reported.
    void saveReachesTheUnit()
    {
        Fixture f;
        UnitSimProcess unit(f.login, 300, {QStringLiteral("--ack-delay"), QStringLiteral("1500")});
        QVERIFY(unit.waitForReports(1));
        UnitSettings s;
        Limits::applyOutputConflict(s);
        s.modeIndex = 7;
        s.fanSupply[0] = QStringLiteral("55");
        s.relay2 = true;
        s.schedule[2] = {true, 6, 9, 3, 2};
        const QString record = ParamRecord::encode(s).record;
        QSignalSpy storing(&f.saver, &ParameterSaver::storing);
        QSignalSpy finished(&f.saver, &ParameterSaver::saveFinished);
        const int id = f.saver.save(f.login, record);
        QCOMPARE(f.saver.savesInFlight(), 1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(storing.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), id);
        QCOMPARE(finished.at(0).at(1).value<SaveOutcome>(), SaveOutcome::Matched);
        QCOMPARE(f.saver.savesInFlight(), 0);

        // The unit reports the new mode and outputs, and its settings in its parameter record.
        QTRY_COMPARE_WITH_TIMEOUT(f.db.value(QStringLiteral("SELECT MID(R_data, 37, 1) FROM re_data WHERE R_login = :l"),
                                             {{QStringLiteral(":l"), f.login}}).toString(),
                                  QStringLiteral("8"), 5000);
        QCOMPARE(f.db.value(QStringLiteral("SELECT MID(R_data, 55, 1) FROM re_data WHERE R_login = :l"), {{QStringLiteral(":l"), f.login}}).toString(),
                 QStringLiteral("1"));
        // The unit writes its two rows one after the other, so the parameter record may follow the
        // live record by a moment.
        UnitSettings reported;
        const auto reportedFan = [&]() -> QString {
            reported = UnitSettings{};
            const QString param = f.db.value(QStringLiteral("SELECT Dev_param FROM re_parameters WHERE R_login = :l"),
                                             {{QStringLiteral(":l"), f.login}}).toString();
            return ParamRecord::load(param, reported) ? reported.fanSupply[0] : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(reportedFan(), QStringLiteral("55"), 5000);
        QCOMPARE(reported.schedule[2], s.schedule[2]);
        QCOMPARE(reported.nagrzewnicaW, false);
        QTRY_COMPARE_WITH_TIMEOUT(word(f.db, f.login), CommandWord::idle, 5000); // acknowledged
    }

    // Two saves close together (one user changing the mode twice, or two windows): the second never
    // overwrites a record the unit may be reading, is never lost, and is what the unit ends with.
    void secondSaveIsNeitherLostNorOverwriting_data()
    {
        QTest::addColumn<int>("gapMs");
        for (int gap : {0, 300, 900, 1500})
            QTest::newRow(qPrintable(QStringLiteral("%1 ms apart").arg(gap))) << gap;
    }
    void secondSaveIsNeitherLostNorOverwriting()
    {
        QFETCH(int, gapMs);
        Fixture f;
        UnitSimProcess unit(f.login, 300, {QStringLiteral("--ack-delay"), QStringLiteral("1000")});
        QVERIFY(unit.waitForReports(1));
        f.saver.setTiming({500, 20, 200, 30000, 60000, 200});
        QSignalSpy finished(&f.saver, &ParameterSaver::saveFinished);
        UnitSettings first, second;
        first.modeIndex = 2;
        second.modeIndex = 6;
        Limits::applyOutputConflict(first);
        Limits::applyOutputConflict(second);
        QElapsedTimer clock;
        clock.start();
        f.saver.save(f.login, ParamRecord::encode(first).record);
        QTest::qWait(gapMs);
        const int last = f.saver.save(f.login, ParamRecord::encode(second).record);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 2, 15000);
        for (const auto& call : finished) {
            const auto outcome = call.at(1).value<SaveOutcome>();
            QVERIFY2(outcome == SaveOutcome::Matched || outcome == SaveOutcome::Replaced, qPrintable(QString::number(int(outcome))));
        }
        QCOMPARE(finished.last().at(0).toInt(), last);
        QCOMPARE(finished.last().at(1).value<SaveOutcome>(), SaveOutcome::Matched);
        // The unit takes the newest: its live record reports the second mode, and the flag is clear.
        QTRY_COMPARE_WITH_TIMEOUT(f.db.value(QStringLiteral("SELECT MID(R_data, 37, 1) FROM re_data WHERE R_login = :l"),
                                             {{QStringLiteral(":l"), f.login}}).toString(),
                                  QStringLiteral("7"), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(word(f.db, f.login), CommandWord::idle, 5000);
        qInfo("saves %d ms apart: the unit had the newest record %lld ms after the first save", gapMs, clock.elapsed());
    }

    // The unit clears the flag before the first read-back: it has taken the record, at once.
    void unitThatClearsTheFlagAtOnceHasTakenTheRecord()
    {
        Fixture f;
        UnitSimProcess unit(f.login, 1000, {QStringLiteral("--ack-instant")});
        QVERIFY(unit.waitForReports(1));
        f.saver.setTiming({0, 20, 500, 30000, 60000, 200});
        QSignalSpy finished(&f.saver, &ParameterSaver::saveFinished);
        QSignalSpy answered(&f.saver, &ParameterSaver::unitAnswered);
        QElapsedTimer t;
        t.start();
        f.saver.save(f.login, defaultRecord());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(finished.at(0).at(1).value<SaveOutcome>(), SaveOutcome::Matched);
        QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
        QTRY_COMPARE(answered.count(), 1);
        QVERIFY(answered.at(0).at(1).toBool());
    }

    void missingRow()
    {
        Fixture f;
        f.db.exec(QStringLiteral("DELETE FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), f.login}});
        f.saver.setTiming({0, 20, 20});
        QSignalSpy finished(&f.saver, &ParameterSaver::saveFinished);
        QSignalSpy filter(&f.saver, &ParameterSaver::filterResetFinished);
        f.saver.save(f.login, defaultRecord());
        f.saver.resetFilter(f.login);
        // Nothing can be set on a row that does not exist: both say so.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).value<SaveOutcome>(), SaveOutcome::Failed);
        QTRY_COMPARE(filter.count(), 1);
        QCOMPARE(filter.at(0).at(0).value<FilterResetOutcome>(), FilterResetOutcome::Failed);
    }

    void filterResetReachesTheUnit()
    {
        Fixture f;
        f.db.exec(QStringLiteral("UPDATE re_parameters SET R_command = '0000002000000000' WHERE R_login = :l"), {{QStringLiteral(":l"), f.login}});
        UnitSimProcess unit(f.login, 300);
        QVERIFY(unit.waitForReports(1));
        QSignalSpy filter(&f.saver, &ParameterSaver::filterResetFinished);
        unit.command(QStringLiteral("silent")); // hold the answer so the stored word can be seen
        f.saver.resetFilter(f.login);
        QTRY_COMPARE(filter.count(), 1);
        QCOMPARE(word(f.db, f.login), QStringLiteral("0010002000000000"));
        unit.command(QStringLiteral("resume"));
        QTRY_COMPARE_WITH_TIMEOUT(word(f.db, f.login), QStringLiteral("0000002000000000"), 5000);
    }

    void unreachableDatabaseFails()
    {
        DatabaseEndpoint dead = TestDb::endpoint();
        dead.port = 1;
        DatabaseLink link(dead);
        ParameterSaver saver(link);
        saver.setTiming({0, 20, 500});
        QSignalSpy finished(&saver, &ParameterSaver::saveFinished);
        QSignalSpy filter(&saver, &ParameterSaver::filterResetFinished);
        saver.save(QStringLiteral("nobody"), defaultRecord());
        saver.resetFilter(QStringLiteral("nobody"));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).value<SaveOutcome>(), SaveOutcome::Failed);
        QTRY_COMPARE(filter.count(), 1);
        QCOMPARE(filter.at(0).at(0).value<FilterResetOutcome>(), FilterResetOutcome::Failed);
        QCOMPARE(saver.savesInFlight(), 0);
    }

    // A save says what it knows by its deadline, however long the database takes; the late answer
    // of that save is not announced again.
    void aSlowDatabaseMeetsTheDeadline()
    {
        Fixture f;
        f.saver.setTiming({0, 20, 100, 800, 60000, 1000});
        TestDb holder;
        QVERIFY(holder.db().transaction());
        holder.exec(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :l FOR UPDATE"), {{QStringLiteral(":l"), f.login}});
        QSignalSpy finished(&f.saver, &ParameterSaver::saveFinished);
        QElapsedTimer clock;
        clock.start();
        f.saver.save(f.login, defaultRecord());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(finished.at(0).at(1).value<SaveOutcome>(), SaveOutcome::TimedOut);
        QCOMPARE(f.saver.savesInFlight(), 0);
        QVERIFY(holder.db().commit());
        QTest::qWait(1500);
        QCOMPARE(finished.count(), 1);
    }

    // After the record is stored, the unit's taking of it is followed: cleared flag, or not yet.
    void theUnitsAnswerIsFollowed_data()
    {
        QTest::addColumn<QStringList>("unitArgs");
        QTest::addColumn<bool>("took");
        QTest::newRow("takes it") << QStringList{QStringLiteral("--ack-delay"), QStringLiteral("300")} << true;
        QTest::newRow("never takes it") << QStringList{QStringLiteral("--ack-never")} << false;
    }
    void theUnitsAnswerIsFollowed()
    {
        QFETCH(QStringList, unitArgs);
        QFETCH(bool, took);
        Fixture f;
        UnitSimProcess unit(f.login, 200, unitArgs);
        QVERIFY(unit.waitForReports(1));
        f.saver.setTiming({0, 20, 100, 30000, 2000, 200});
        QSignalSpy finished(&f.saver, &ParameterSaver::saveFinished);
        QSignalSpy answered(&f.saver, &ParameterSaver::unitAnswered);
        const int id = f.saver.save(f.login, defaultRecord());
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 8000);
        QCOMPARE(finished.at(0).at(1).value<SaveOutcome>(), SaveOutcome::Matched);
        QCOMPARE(answered.at(0).at(0).toInt(), id);
        QCOMPARE(answered.at(0).at(1).toBool(), took);
    }

    // The simulated unit acknowledges only the record it applied: a newer one stored during its
    // acknowledgement delay is taken, not cleared unread. A unit that never acknowledges keeps the
    // filter request set as well.
    void unitSimAcknowledgesWhatItTook()
    {
        Fixture f;
        UnitSimProcess unit(f.login, 200, {QStringLiteral("--ack-delay"), QStringLiteral("1000")});
        QVERIFY(unit.waitForReports(1));
        UnitSettings first, second;
        first.modeIndex = 1;
        second.modeIndex = 5;
        const QString a = ParamRecord::encode(first).record, b = ParamRecord::encode(second).record;
        const TestDb::Binds binds{{QStringLiteral(":l"), f.login}};
        f.db.exec(QStringLiteral("UPDATE re_parameters SET Write_Param = :r, R_command = '1000000000000000' WHERE R_login = :l"),
                  {{QStringLiteral(":r"), a}, {QStringLiteral(":l"), f.login}});
        QVERIFY(unit.waitForOutput(QStringLiteral("took parameters ") + a));
        f.db.exec(QStringLiteral("UPDATE re_parameters SET Write_Param = :r WHERE R_login = :l"), {{QStringLiteral(":r"), b}, {QStringLiteral(":l"), f.login}});
        QVERIFY(unit.waitForOutput(QStringLiteral("not acknowledged: a newer record is waiting")));
        QVERIFY(unit.waitForOutput(QStringLiteral("took parameters ") + b));
        QTRY_COMPARE_WITH_TIMEOUT(word(f.db, f.login), CommandWord::idle, 5000);
        QCOMPARE(f.db.value(QStringLiteral("SELECT MID(R_data, 37, 1) FROM re_data WHERE R_login = :l"), binds).toString(), QStringLiteral("6"));
    }

    void unitThatNeverAcknowledgesKeepsTheFilterRequest()
    {
        Fixture f;
        UnitSimProcess unit(f.login, 200, {QStringLiteral("--ack-never")});
        QVERIFY(unit.waitForReports(1));
        f.saver.setTiming({0, 20, 100, 30000, 60000, 200});
        QSignalSpy filter(&f.saver, &ParameterSaver::filterResetFinished);
        f.saver.resetFilter(f.login);
        QTRY_COMPARE(filter.count(), 1);
        QVERIFY(unit.waitForOutput(QStringLiteral("filter reset")));
        QTest::qWait(600);
        QCOMPARE(word(f.db, f.login).mid(2, 1), QStringLiteral("1"));
    }

    // The simulated unit, like a unit, goes on reporting after its database connection was lost.
    void unitSimReportsAgainAfterItsConnectionIsLost()
    {
        Fixture f;
        UnitSimProcess unit(f.login, 200);
        QVERIFY(unit.waitForReports(1));
        const QString id = unit.output().section(QStringLiteral("database connection "), 1).section(u'\n', 0, 0);
        QVERIFY(!id.isEmpty());
        f.db.exec(QStringLiteral("KILL CONNECTION ") + QString::number(id.toLongLong()));
        QVERIFY(unit.waitForOutput(QStringLiteral("report failed")));
        const int before = unit.reports();
        QVERIFY(unit.waitForReports(before + 2, 5000));
    }
};

QTEST_GUILESS_MAIN(TestSaving)
#include "tst_saving.moc"
