/*
 * Checks how the time of the last report is read from the database, judged for age and turned into
 * text. Database reads go through one helper, which posts the query to a link and runs the event
 * loop until the answer arrives or five seconds pass. The age and display tests need no database
 * and work on fixed times. The time zone variable, message handler and logging rules belong to the
 * whole process, so a change to them outlives the test that makes it unless it is put back.
 */
#include "cloud/DatabaseLink.h"
#include "cloud/LastReport.h"
#include "cloud/LiveReads.h"
#include "support/TestDb.h"

#include <QLoggingCategory>
#include <QTest>
#include <QTimeZone>

namespace {
QDateTime utc(const char* text)
{
    // The text needs its trailing Z: without an offset Qt::ISODate reads local time, and
    // toTimeZone would then shift it by the host's offset. Fractions of a second are kept.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toTimeZone(QTimeZone::utc());
}
// The report time as the program's poll reads it, on its database link.
std::optional<QDateTime> readReportTime(DatabaseLink& link, const QString& login)
{
    std::optional<QDateTime> got;
    bool done = false;
    QObject context;
    link.post(&context, [login](DbSession& s) { return LiveReads::readLive(s, login).reportUtc; },
              [&](std::optional<QDateTime> r) {
                  got = r;
                  done = true;
              });
    // qWaitFor processes events between its checks of done. After a time-out got stays empty,
    // which a caller cannot tell from a row without a time; only the warning shows the difference.
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        qWarning("the report time was not read within 5 s");
    return got;
}

} // namespace

class TestLastReport : public QObject
{
    Q_OBJECT
private slots:
    // The two trace lines of each report-time read stay quiet unless asked for: a terminal
    // running the program is not filled with them every poll.
    void traceLinesAreOffUnlessAsked()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("trace"));
        db.createAccount(login, QStringLiteral("x"));
        // A message handler is a plain function pointer, so the lambda can capture nothing and the
        // list must be static. It outlives the call, hence the clear.
        static QStringList printed;
        printed.clear();
        const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { printed << text; });
        DatabaseLink link(TestDb::accountEndpoint(login, QStringLiteral("x")));
        readReportTime(link, login);
        const QStringList quiet = printed;
        QLoggingCategory::setFilterRules(QStringLiteral("vantorel.lasttime.debug=true"));
        readReportTime(link, login);
        // Rules and handler go back before the checks: a failing QVERIFY2 returns at once and
        // would leave this handler collecting the output of later tests.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(before);
        QVERIFY2(quiet.filter(QStringLiteral("Check_Last_Time")).isEmpty(), qPrintable(quiet.join(u'|')));
        // The list holds both reads, but the first added no such line, so both come from the
        // second.
        QCOMPARE(printed.filter(QStringLiteral("Check_Last_Time")).size(), 2);
    }

    void age_data()
    {
        QTest::addColumn<QDateTime>("report");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("recent");
        QTest::newRow("59 s old") << utc("2026-03-01T10:20:01Z") << utc("2026-03-01T10:21:00Z") << true;
        // The limit is 60 s inclusive, in whole seconds: 60.9 s still counts as recent, 61 s does
        // not.
        QTest::newRow("60 s old") << utc("2026-03-01T10:20:00Z") << utc("2026-03-01T10:21:00Z") << true;
        QTest::newRow("60.9 s old") << utc("2026-03-01T10:19:59.100Z") << utc("2026-03-01T10:21:00Z") << true;
        QTest::newRow("61 s old") << utc("2026-03-01T10:19:59Z") << utc("2026-03-01T10:21:00Z") << false;
        // Minutes and seconds alone would get these two wrong.
        QTest::newRow("30 s across the hour") << utc("2026-03-01T10:59:50Z") << utc("2026-03-01T11:00:20Z") << true;
        QTest::newRow("3 h old, same minute") << utc("2026-03-01T10:00:30Z") << utc("2026-03-01T13:00:30Z") << false;
        // 2026 has no 29 February, so these times are 30 s apart.
        QTest::newRow("across midnight") << utc("2026-02-28T23:59:40Z") << utc("2026-03-01T00:00:10Z") << true;
        QTest::newRow("a day old, same time") << utc("2026-02-28T10:21:00Z") << utc("2026-03-01T10:21:00Z") << false;
    }
    void age()
    {
        QFETCH(QDateTime, report);
        QFETCH(QDateTime, now);
        QFETCH(bool, recent);
        QCOMPARE(LastReport::isRecent(report, now), recent);
    }

    void displayIsLocalWithDots()
    {
        // Warsaw is two hours ahead of UTC in July, so 08:05:09Z must read 10:05:09.
        qputenv("TZ", "Europe/Warsaw");
        const QString text = LastReport::displayText(utc("2026-07-01T08:05:09Z"));
        QCOMPARE(text, QStringLiteral("01.07.2026 10:05:09"));
    }

    // The database keeps report times in its session zone (+03:00 in the test server); the read
    // must hand back true UTC.
    void readsUtcFromDatabase()
    {
        TestDb db;
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        const QString login = TestDb::uniqueLogin(QStringLiteral("lr"));
        db.createAccount(login, QStringLiteral("x"));
        db.setLiveRecord(login, QStringLiteral("215;"), 59);

        DatabaseLink link(TestDb::accountEndpoint(login, QStringLiteral("x")));
        std::optional<QDateTime> got = readReportTime(link, login);
        QVERIFY(got);
        QCOMPARE(got->timeSpec(), Qt::UTC);
        const qint64 age = got->secsTo(QDateTime::currentDateTimeUtc());
        // The record was set with 59; the window allows for rounding and the time the steps take.
        // A zone mistake would be off by hours, 10800 s for +03:00.
        QVERIFY2(age >= 57 && age <= 62, qPrintable(QString::number(age)));
        // Measured from the time read, not from the clock, so a slow run cannot change the result.
        QVERIFY(LastReport::isRecent(*got, got->addSecs(59)));

        // Another case of the login matches nothing: the report time is matched exactly.
        QVERIFY(!readReportTime(link, login.toUpper()));

        // A NULL time reads as no time.
        db.exec(QStringLiteral("UPDATE re_data SET ttim = NULL WHERE R_login = :l"), {{QStringLiteral(":l"), login}});
        QVERIFY(!readReportTime(link, login));
    }

    // 02:30 UTC on 29 March 2026 is a time that does not exist on a Warsaw clock (02:00 -> 03:00).
    void reportInTheHostsDaylightSavingGap()
    {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Warsaw");
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("dst"));
        db.createAccount(login, QStringLiteral("x"));
        // Converting from UTC to the session zone stores the same instant whatever that zone is:
        // at +03:00 the column gets 05:30.
        db.exec(QStringLiteral("UPDATE re_data SET ttim = CONVERT_TZ('2026-03-29 02:30:00', '+00:00', @@session.time_zone) WHERE R_login = :l"),
                {{QStringLiteral(":l"), login}});
        DatabaseLink link(TestDb::accountEndpoint(login, QStringLiteral("x")));
        const std::optional<QDateTime> got = readReportTime(link, login);
        // Put back before the checks, which return on failure. An unset variable reads as empty,
        // so it is unset again rather than set to nothing.
        zone.isEmpty() ? qunsetenv("TZ") : qputenv("TZ", zone);
        QVERIFY(got);
        QCOMPARE(*got, utc("2026-03-29T02:30:00Z"));
    }
};

QTEST_GUILESS_MAIN(TestLastReport)
#include "tst_lastreport.moc"
