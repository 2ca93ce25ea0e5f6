/*
 * Follows measured samples from storage to output: they are stored once per report time, thinned
 * with age, read back in buckets, written as CSV and used to forecast when the filter runs out.
 * Most tests build their samples from one fixed UTC instant and keep their databases in a
 * temporary folder of their own, so they share no stored data. The last two go through whole
 * paths: a simulated unit polled into the history store, and the command line export reading a
 * file prepared beforehand. The polling test also needs the test database and the simulator
 * process.
 */
#include "app/HistoryCommand.h"
#include "app/PollCycle.h"
#include "app/SessionServices.h"
#include "app/SessionState.h"
#include "base/FileNames.h"
#include "history/FilterForecast.h"
#include "history/HistoryDb.h"
#include "history/HistoryExport.h"
#include "history/HistoryStore.h"
#include "support/TestDb.h"
#include "support/UnitSimProcess.h"

#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

using Readings = QList<QPair<double, double>>;

// Midnight UTC, so offsets in seconds fall on whole hours and days. The hourly averages and the
// day ranges below are worked out from that.
const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);

// Sets an intake and a constant exhaust of 20.0; the filter stays unset unless given, and the
// other readings are left for the test to fill in.
HistorySample sampleAt(const QDateTime& t, double intake, std::optional<double> filter = std::nullopt, int mode = 1)
{
    HistorySample s;
    s.timeUtc = t;
    s.intake = intake;
    s.exhaust = 20.0;
    s.filter = filter;
    s.mode = mode;
    return s;
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    // A report time is stored once however often it is polled; values come back as stored.
    void storesEachReportOnce()
    {
        QTemporaryDir dir;
        HistoryDb db(dir.filePath(QStringLiteral("a.sqlite")));
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        HistorySample first = sampleAt(base, 4.5, 80);
        first.supply = 18.25;
        first.signalDbm = -61;
        // The result counts the rows really added: three samples with two distinct times give 2.
        // The first of two equal times wins, so 4.5 stays and 9.9 is dropped.
        QCOMPARE(db.append({first, sampleAt(base, 9.9), sampleAt(base.addSecs(2), 4.6)}), 2);
        // The same rule holds across calls: a later sample for a stored time adds nothing and does
        // not overwrite the 4.6.
        QCOMPARE(db.append({sampleAt(base.addSecs(2), 7.7)}), 0);
        const auto all = db.all(base.addDays(-1), base.addDays(1));
        QCOMPARE(all.size(), size_t(2));
        QCOMPARE(all[0].timeUtc, base);
        QCOMPARE(all[0].intake, std::optional<double>(4.5));
        QCOMPARE(all[0].supply, std::optional<double>(18.25));
        QVERIFY(!all[0].extract); // not reported: stays unknown, never 0
        QCOMPARE(all[0].signalDbm, std::optional<int>(-61));
        QCOMPARE(all[1].intake, std::optional<double>(4.6));
    }

    // Older than a week: one row per hour with the hour's averages and its last mode; older than
    // two years: gone. The last week stays as polled.
    void compactionKeepsAWeekAndHourlyAverages()
    {
        QTemporaryDir dir;
        HistoryDb db(dir.filePath(QStringLiteral("a.sqlite")));
        const QDateTime now = base.addDays(10);
        std::vector<HistorySample> samples;
        // Within each hour the intake runs 0, 1, ... 5 and the mode 1, 2, ... 6. Every full hour
        // thus has the same average and the same last mode, and a row built from the wrong samples
        // would stand out.
        for (qint64 t = 0; t < 10 * 24 * 3600; t += 600) // every 10 minutes for 10 days
            samples.push_back(sampleAt(base.addSecs(t), double(t % 3600) / 600, 90, int((t / 600) % 6) + 1));
        samples.push_back(sampleAt(now.addDays(-800), 1.0)); // beyond two years
        QVERIFY(db.append(samples) > 0);
        QVERIFY(db.compact(now));
        // The window reaches back 900 days, so that a surviving sample from 800 days ago would be
        // read here instead of merely falling outside the query.
        const auto all = db.all(now.addDays(-900), now);
        qint64 hourly = 0, raw = 0;
        for (const HistorySample& s : all) {
            if (s.hourly) {
                ++hourly;
                // An averaged row carries the time at which its hour starts.
                QCOMPARE(s.timeUtc.time().minute(), 0);
                QCOMPARE(*s.intake, 2.5);   // (0 + 1 + ... + 5) / 6
                QCOMPARE(s.mode, std::optional<int>(6)); // the hour's last report
                QVERIFY(s.timeUtc < now.addDays(-7));
            } else {
                ++raw;
                // Allows one hour of slack before the week's limit, for an hour that the limit
                // cuts in two and that is not averaged yet.
                QVERIFY(s.timeUtc >= now.addDays(-7).addSecs(-3600));
            }
        }
        // Ten days of samples less the seven kept leave 3 days of 24 hourly rows, 72 in all. The
        // kept week has 6 samples an hour: 7 * 24 * 6 = 1008.
        QCOMPARE(hourly, qint64(3 * 24));
        QCOMPARE(raw, qint64(7 * 24 * 6));
        QVERIFY(all.front().timeUtc >= now.addDays(-800).addDays(1)); // the old one is gone
        // Compacting again changes nothing.
        QVERIFY(db.compact(now));
        QCOMPARE(db.all(now.addDays(-900), now).size(), all.size());
    }

    // A long range comes back averaged into buckets; hours without data stay without points.
    void rangeIsBucketedAndKeepsGaps()
    {
        QTemporaryDir dir;
        HistoryDb db(dir.filePath(QStringLiteral("a.sqlite")));
        std::vector<HistorySample> samples;
        // One sample every 2 seconds, far more than the 500 points asked for below, so the range
        // has to be averaged.
        for (qint64 t = 0; t < 24 * 3600; t += 2)
            if (t < 6 * 3600 || t >= 9 * 3600) // nothing polled from 06:00 to 09:00
                samples.push_back(sampleAt(base.addSecs(t), 5.0));
        QVERIFY(db.append(samples) > 0);
        qint64 bucket = 0;
        // The last argument receives the bucket length that was chosen. 86400 seconds over 500
        // points is about 173 seconds a bucket.
        const auto points = db.range(base, base.addDays(1), 500, &bucket);
        QVERIFY(bucket > 0);
        // One point more than asked is tolerated, since a range that does not start on a bucket's
        // edge can touch one extra bucket.
        QVERIFY2(points.size() <= 501, qPrintable(QString::number(points.size())));
        // Data covers 21 of the 24 hours, so about 437 of 500 buckets can be filled. The lower
        // limit catches buckets that are much too coarse.
        QVERIFY(points.size() > 400);
        for (const HistorySample& p : points)
            QVERIFY(p.timeUtc < base.addSecs(6 * 3600) || p.timeUtc >= base.addSecs(9 * 3600));
    }

    // UTF-8, a header, ISO 8601 UTC times and a dot as decimal separator, whatever the locale.
    void csvIsTheSameInEveryLocale()
    {
        // Polish writes decimals with a comma, which would also split a CSV field in two. The
        // default locale belongs to the whole process, so it is put back at the end for the tests
        // that follow.
        QLocale::setDefault(QLocale(QLocale::Polish));
        HistorySample s = sampleAt(base.addSecs(3661), -3.26, 55);
        s.pressure = 1013;
        const QList<QByteArray> lines = HistoryExport::csv({s}).split('\n');
        QVERIFY(lines[0].startsWith("time_utc,intake_c,exhaust_c,supply_c"));
        // 3661 seconds are 01:01:01. Values not reported leave empty fields rather than zeros, so
        // columns keep their places. The \r remains because the text was split at \n only.
        QCOMPARE(lines[1], QByteArray("2026-12-01T01:01:01Z,-3.3,20.0,,,,,,,,1013,55,1,,0\r"));
        QLocale::setDefault(QLocale::c());
    }

    // Hourly averages at the record's precision: temperatures in tenths, the rest whole.
    void csvRoundsToTheRecordsPrecision()
    {
        HistorySample s = sampleAt(base, 0.01833333, 54.4);
        s.exhaust = -0.04;
        s.humidity = 45.5;
        s.pressure = 1012.6;
        s.hourly = true;
        // Empty fields survive the split, so the indexes below are column numbers: 9 is the
        // humidity, 10 the pressure and 11 the filter.
        const QList<QByteArray> fields = HistoryExport::row(s).trimmed().split(',');
        QCOMPARE(fields.value(1), QByteArray("0.0"));
        // -0.04 rounds to zero in tenths, and ordinary formatting would keep its sign.
        QCOMPARE(fields.value(2), QByteArray("0.0")); // not "-0.0"
        QCOMPARE(fields.value(9), QByteArray("46"));
        QCOMPARE(fields.value(10), QByteArray("1013"));
        QCOMPARE(fields.value(11), QByteArray("54"));
    }

    void forecast_data()
    {
        QTest::addColumn<Readings>("readings"); // (day, percent)
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("daysLeft"); // from day 10
        QTest::newRow("two days only") << Readings{{0, 80}, {2, 78}} << int(FilterForecast::Estimate::Kind::NotEnoughData) << 0;
        // The filter loses one point a day and stands at 40 on day 10, which leaves 40 days.
        QTest::newRow("one a day") << Readings{{0, 50}, {1, 49}, {2, 48}, {5, 45}, {10, 40}}
                                   << int(FilterForecast::Estimate::Kind::Date) << 40;
        // The jump from 10 to 100 on day 4 is a new filter, and only readings from there on count:
        // 12 points in 6 days is 2 a day, and 88 / 2 = 44 days. The old filter's steep fall must
        // not enter the rate.
        QTest::newRow("since the change") << Readings{{0, 30}, {3, 10}, {4, 100}, {7, 94}, {10, 88}}
                                          << int(FilterForecast::Estimate::Kind::Date) << 44;
        // A bucket that spans the change mixes old and new readings, so the rise comes in two
        // steps, 10 to 13 to 100. The new filter starts at the second step; counted from there,
        // less than two days remain, too few for a date.
        QTest::newRow("change averaged over two points") << Readings{{0, 30}, {5, 10}, {7.96, 10}, {8, 13}, {8.04, 100}, {10, 99}}
                                                        << int(FilterForecast::Estimate::Kind::NotEnoughData) << 0;
        QTest::newRow("changed two days ago") << Readings{{0, 30}, {5, 10}, {8, 100}, {10, 99}}
                                              << int(FilterForecast::Estimate::Kind::NotEnoughData) << 0;
        // With no loss there is no rate to divide by, so the estimate has a kind of its own
        // instead of an endless number of days.
        QTest::newRow("not wearing") << Readings{{0, 70}, {5, 70}, {10, 70}}
                                     << int(FilterForecast::Estimate::Kind::NotDeclining) << 0;
    }
    void forecast()
    {
        QFETCH(Readings, readings);
        QFETCH(int, kind);
        QFETCH(int, daysLeft);
        std::vector<HistorySample> samples;
        for (const auto& [day, percent] : readings)
            samples.push_back(sampleAt(base.addSecs(qint64(day * 86400)), 1.0, percent));
        // The estimate is made for day 10, the day of the last reading in most rows, so daysLeft
        // counts from there.
        const auto e = FilterForecast::estimate(samples, base.addDays(10));
        QCOMPARE(int(e.kind), kind);
        QCOMPARE(e.daysLeft, daysLeft);
    }

    // One file per account: the login's case does not matter, and no login leaves the folder.
    void accountFiles()
    {
        const QString folder = QStringLiteral("/data/history");
        QCOMPARE(HistoryStore::fileFor(folder, QStringLiteral("Jan.Kowalski")), HistoryStore::fileFor(folder, QStringLiteral("jan.kowalski")));
        QVERIFY(HistoryStore::fileFor(folder, QStringLiteral("jan")) != HistoryStore::fileFor(folder, QStringLiteral("jana")));
        // Separators, parent folders, a drive and letters outside ASCII: each must end up as a
        // single file name directly inside the folder.
        for (const char* login : {"../../etc/passwd", "a/b", "..", "C:\\x", "żółw"}) {
            const QString path = HistoryStore::fileFor(folder, QString::fromUtf8(login));
            QVERIFY2(path.startsWith(folder + u'/') && !path.mid(folder.size() + 1).contains(u'/'), qPrintable(path));
            // The login ".." may keep its dots, because ".." and ".sqlite" together make
            // "...sqlite", an ordinary file name and not the parent folder.
            QVERIFY(!path.mid(folder.size() + 1).startsWith(QLatin1String("..")) || path.endsWith(QLatin1String("...sqlite")));
        }
    }

    // A login named like a device of Windows gets a file of another name there, and no two logins
    // share one.
    void accountFilesAvoidDeviceNames_data()
    {
        QTest::addColumn<QString>("login");
        // Mixed case is deliberate, as Windows compares device names without regard to case.
        for (const char* login : {"CON", "nul", "Com1", "LPT9", "aux", "prn"})
            QTest::newRow(login) << QString::fromLatin1(login);
    }
    void accountFilesAvoidDeviceNames()
    {
        QFETCH(QString, login);
        const QString file = QFileInfo(HistoryStore::fileFor(QStringLiteral("/data/history"), login)).fileName();
        QVERIFY2(!FileNames::isReservedOnWindows(file), qPrintable(file));
        // Windows looks at the part before the first dot, so con.sqlite would still mean the
        // device. The base name is therefore checked without its extension too.
        QVERIFY2(!FileNames::isReservedOnWindows(file.section(u'.', 0, 0)), qPrintable(file));
        // Distinct from every login spelled like the escape.
        QVERIFY(file != QFileInfo(HistoryStore::fileFor(QStringLiteral("/data/history"), file.section(u'.', 0, 0))).fileName());
        // Someone may really have the login "_con". If that spelling led to the file used for CON,
        // two accounts would share one history.
        QVERIFY(file != QFileInfo(HistoryStore::fileFor(QStringLiteral("/data/history"), QStringLiteral("_") + login)).fileName());
    }

    // Each poll of the logged-in account lands in its history, off the GUI thread; a report time
    // polled twice is kept once; the CSV export of the store writes them.
    void pollsAreRecorded()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("hist"));
        db.createAccount(login, QStringLiteral("x"));
        UnitSimProcess unit(login, 300, {QStringLiteral("--reports"), QStringLiteral("1")});
        // The unit must have delivered its report before the first poll, or the polls would find
        // nothing to record.
        QVERIFY(unit.waitForReports(1));
        SessionState session;
        // The session is filled in as a completed login would leave it, before the services that
        // work with it are created.
        session.isLoginOk = true;
        session.login = login;
        DeploymentConfig config = TestDb::config();
        config.database = TestDb::accountEndpoint(login, QStringLiteral("x")); // as after logging in
        SessionServices services(config, session);
        QSignalSpy appended(&services.history(), &HistoryStore::appended);
        for (int i = 0; i < 3; ++i) { // three polls of one report
            services.poll().pollNow();
            // Waits for each poll to end before starting the next, so that three separate polls
            // see the same report.
            QTRY_VERIFY(!services.poll().isPolling());
        }
        // Asks the store to write what it holds. The signal is still waited for, since the writing
        // happens on another thread and its result arrives through the event loop.
        services.history().flush();
        QTRY_COMPARE(appended.count(), 1);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        // -1 means the export has not answered yet. The callback writes to this local variable, so
        // the test waits for it below before reading on.
        qint64 rows = -1;
        services.history().exportCsv(QDateTime::currentDateTimeUtc().addDays(-1), QDateTime::currentDateTimeUtc().addDays(1), csv, this,
                                     [&](qint64 n, const QString&) { rows = n; });
        QTRY_VERIFY(rows >= 0);
        QCOMPARE(rows, qint64(1));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), rows + 1);
        QVERIFY(QFile::exists(HistoryStore::fileFor(services.history().folder(), login)));
    }

    // The command line writes the asked range of an account's history, and says plainly what is wrong.
    void commandLineExport_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("rows"); // -1: no file written
        QTest::addColumn<QString>("message");
        const QString x = QStringLiteral("--export-history");
        // The two dates take in the samples of 1 December at 01:00 and 12:00; the third, on 3
        // December at 00:01, is outside. Exit codes are 0 for success, 1 for an account without
        // history and 2 for wrong arguments.
        QTest::newRow("two days") << QStringList{x, "2026-12-01", "2026-12-02", "OUT"} << 0 << 2 << "2 rows written";
        QTest::newRow("times") << QStringList{x, "2026-12-01T06:00:00Z", "2026-12-02T00:00:00Z", "OUT"} << 0 << 1 << "1 row written";
        // Read as UTC on a computer in Warsaw too (01:30 local would be 00:30 UTC, taking the 01:00 sample).
        QTest::newRow("times without a zone") << QStringList{x, "2026-12-01T01:30:00", "2026-12-01T13:00:00", "OUT"} << 0 << 1
                                              << "1 row written";
        // An end given as a date includes that whole day, so the sample at 00:01 on 3 December is
        // the third row. OWNER finds the file made for "owner", as case does not matter.
        QTest::newRow("other account") << QStringList{x, "2026-12-01", "2026-12-03", "OUT", "--login", "OWNER"} << 0 << 3 << "3 rows written";
        // The CSV on standard output, and nothing on standard error.
        QTest::newRow("stdout") << QStringList{x, "2026-12-01", "2026-12-03", "-"} << 0 << -1 << "";
        QTest::newRow("no such account") << QStringList{x, "2026-12-01", "2026-12-03", "OUT", "--login", "nobody"} << 1 << -1 << "No history";
        QTest::newRow("bad date") << QStringList{x, "1.12.2026", "2026-12-03", "OUT"} << 2 << -1 << "ISO 8601";
        QTest::newRow("reversed") << QStringList{x, "2026-12-03", "2026-12-01", "OUT"} << 2 << -1 << "FROM not after TO";
        QTest::newRow("missing file") << QStringList{x, "2026-12-01", "2026-12-03"} << 2 << -1 << "usage";
    }
    void commandLineExport()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(int, rows);
        QFETCH(QString, message);
        QTemporaryDir dir;
        {
            // The inner block closes the database before the command opens the same file.
            HistoryDb db(HistoryStore::fileFor(dir.path(), QStringLiteral("owner")));
            QVERIFY(db.append({sampleAt(base.addSecs(3600), 1), sampleAt(base.addSecs(12 * 3600), 2),
                               sampleAt(base.addDays(2).addSecs(60), 3)}) == 3);
        }
        const QString outPath = dir.filePath(QStringLiteral("out.csv"));
        // Replaces the text inside every argument and minds the case, so no other argument in the
        // table may contain OUT in capitals.
        args.replaceInStrings(QStringLiteral("OUT"), outPath);
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Warsaw");
        // The first argument stands for the program's name, as in a real argument list. "owner" is
        // the account used when a row gives no --login.
        const int code = HistoryCommand::run(QStringList{QStringLiteral("vantorel")} + args, dir.path(), QStringLiteral("owner"),
                                             Language::English, outStream, errStream);
        // The time zone is restored before the first check, because a failed check leaves the
        // function at once and later tests would otherwise run in Warsaw time.
        zone.isEmpty() ? qunsetenv("TZ") : qputenv("TZ", zone);
        QCOMPARE(code, exitCode);
        // An empty message has to be compared exactly: contains() is true for an empty text and
        // would let any error output pass.
        if (message.isEmpty())
            QCOMPARE(err, QString());
        else
            QVERIFY2(err.contains(message), qPrintable(err));
        // Looks for an argument that is exactly "-"; the hyphens inside dates and options do not
        // match.
        if (args.contains(QStringLiteral("-")))
            QCOMPARE(out.count(u'\n'), 4); // the header and three rows
        QFile file(outPath);
        // Where no file is expected, not even an empty one may be left behind, whether the command
        // failed or wrote to standard output.
        if (rows < 0) {
            QVERIFY(!file.exists());
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().count('\n'), rows + 1);
        }
        if (args.contains(QStringLiteral("-")))
            QCOMPARE(out.count(u'\n'), 4); // the header and three rows
    }
};

// The QCoreApplication made here supplies the event loop that the polling test relies on for its
// signals and callbacks.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
