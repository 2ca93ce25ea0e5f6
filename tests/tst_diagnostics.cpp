/*
 * Checks what goes into a support file and what must stay out of it. The log ring and the
 * redaction of the configuration are tested alone; the other two tests drive the real application
 * through its windows against a test database. The main one plants secrets in several places, has
 * the diagnostics written once from the window as a zip and once from the command line as a
 * folder, reads both back into the same kind of map and searches them for each secret in several
 * encodings.
 */
#include "app/Diagnostics.h"
#include "app/PollCycle.h"
#include "base/LogRing.h"
#include "support/AppFixture.h"
#include "support/UnitSimProcess.h"
#include "ui/DiagnosticsBox.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"

#include <QLoggingCategory>
#include <QThread>
#include <QDir>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <zip.h>

namespace {

// Every form in which a secret could be written: as is, percent-encoded, and base64 at each of
// the three alignments it can fall on in a longer text (the characters that depend on the secret
// alone).
QList<QByteArray> encodings(const QString& secret)
{
    // A secret needs at least six UTF-8 bytes. With fewer, one of the trimmed base64 forms comes
    // out empty, and an empty form is found in any text.
    const QByteArray raw = secret.toUtf8();
    QList<QByteArray> out{raw, QUrl::toPercentEncoding(secret)};
    for (int shift = 0; shift < 3; ++shift) {
        // Base64 turns three bytes into four characters, so the same secret looks different
        // depending on its offset modulo three. The leading x bytes stand for whatever text comes
        // before it.
        const QByteArray b64 = QByteArray(QByteArray(shift, 'x') + raw).toBase64();
        // With a shift, the first group of four mixes in the x bytes and is skipped. The last
        // group is dropped too, as it may hold padding or depend on what follows. For "S3cret" at
        // shift 1 the groups are xS3, cre and t, and only the four characters for "cre" remain.
        const int skip = shift ? 4 : 0;
        out << b64.mid(skip, b64.size() - skip - 4);
    }
    return out;
}

// The map sorts its keys, so the order of the entries in the archive does not matter to the
// comparison with entryNames.
QMap<QString, QByteArray> readZip(const QString& path)
{
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty map, which then fails the comparison of the
    // entry names instead of passing as free of secrets.
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        QByteArray content(static_cast<qsizetype>(st.size), '\0');
        if (file) {
            zip_fread(file, content.data(), st.size);
            zip_fclose(file);
        }
        // The name in st belongs to the archive, so it is copied into a QString here, before
        // zip_close() releases it.
        entries.insert(QString::fromUtf8(st.name), content);
    }
    zip_close(archive);
    return entries;
}

// Gives the same shape of map as readZip(), so one search and one list of names serve both ways of
// writing. Subfolders are not looked into.
QMap<QString, QByteArray> readFolder(const QString& path)
{
    QMap<QString, QByteArray> entries;
    const QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        entries.insert(name, f.readAll());
    }
    return entries;
}

// Which secret shows where, in which form; empty when none does.
QStringList leaks(const QMap<QString, QByteArray>& entries, const QStringList& secrets)
{
    // One line is added for each combination of file, secret and form that is found, so a failure
    // names them all at once.
    QStringList found;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        for (const QString& secret : secrets) {
            for (const QByteArray& form : encodings(secret)) {
                if (it.value().contains(form))
                    found << QStringLiteral("%1 in %2 as %3").arg(secret, it.key(), QString::fromUtf8(form));
            }
        }
    }
    return found;
}

// Kept in alphabetical order because it is compared with the sorted keys of a QMap. The comparison
// is exact, so a file that is added, renamed or missing fails the test until this list is changed.
const QStringList entryNames = {QStringLiteral("bridge.txt"),       QStringLiteral("configuration.ini"),
                                QStringLiteral("database-link.txt"), QStringLiteral("history.txt"),
                                QStringLiteral("live-records.txt"),  QStringLiteral("log.txt"),
                                QStringLiteral("summary.txt"),       QStringLiteral("update-cache.txt")};

} // namespace

class TestDiagnostics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        LogRing::install(); // as the program does first thing
        // The tests read the messages back from the recording, for example the refused login
        // below.
        MessageBox::setRecording(true);
    }

    // The ring keeps every level of the program's own categories, trace and events apart (hours of
    // trace do not push out a warning or a session event), the oldest going first; what reaches
    // the terminal is still what the logging rules allow. From several threads at once too.
    void logRing_data()
    {
        QTest::addColumn<int>("traceLines");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("traceOnTerminal");
        QTest::newRow("a few lines, default rules") << 10 << 1 << QString() << false;
        QTest::newRow("trace asked for on the terminal") << 10 << 1 << QStringLiteral("vantorel.ringcheck.debug=true") << true;
        // The only row where a single thread exceeds the ring, so the only one where the exact
        // first and last trace lines are checked.
        QTest::newRow("far more trace than the ring holds") << 2500 << 1 << QString() << false;
        QTest::newRow("from four threads at once") << 2000 << 4 << QString() << false;
    }
    void logRing()
    {
        QFETCH(int, traceLines);
        QFETCH(int, threads);
        QFETCH(QString, rules);
        QFETCH(bool, traceOnTerminal);
        // The default level is warning, so debug and info are off for this category under the
        // default rules. The ring has to keep them nevertheless.
        static QLoggingCategory category("vantorel.ringcheck", QtWarningMsg);
        // The handler below is a plain function pointer, so its lambda cannot capture anything and
        // needs a static list. That list outlives a row and is cleared at the start of each.
        static QStringList terminal;
        terminal.clear();
        LogRing::clear();
        QLoggingCategory::setFilterRules(rules);
        // What the ring passes on to the terminal, caught here.
        const QtMessageHandler before =
            LogRing::replaceTerminal([](QtMsgType, const QMessageLogContext&, const QString& text) { terminal << text; });
        qCInfo(category) << "login of the account";
        qCWarning(category) << "the server went away";
        std::vector<std::unique_ptr<QThread>> writers;
        for (int t = 0; t < threads; ++t) {
            writers.push_back(std::unique_ptr<QThread>(QThread::create([t, threads, traceLines] {
                // The threads share out the numbers without overlap: with four of them, thread 1
                // writes 1, 5, 9 and so on. The total is traceLines whatever the number of
                // threads.
                for (int i = t; i < traceLines; i += threads)
                    qCDebug(category) << "trace" << i;
            })));
            writers.back()->start();
        }
        // The last warning must come after all trace lines, and the ring may be read only when the
        // writers are done.
        for (auto& w : writers)
            w->wait();
        qCWarning(category) << "the last warning";
        // Reset before the checks, because a failing QCOMPARE returns at once and would leave the
        // rules set for the following tests.
        QLoggingCategory::setFilterRules(QString());
        const QStringList lines = LogRing::lines();
        const QStringList trace = lines.filter(QStringLiteral("debug vantorel.ringcheck: trace"));
        // Ten lines are kept whole; beyond the capacity exactly that many remain, neither fewer
        // nor more.
        QCOMPARE(trace.size(), qMin(traceLines, LogRing::traceCapacity));
        // Two of the events were logged before the trace and one after it. Each must be there
        // exactly once, even when the trace has overflowed.
        for (const char* event : {"info vantorel.ringcheck: login of the account", "warning vantorel.ringcheck: the server went away",
                                  "warning vantorel.ringcheck: the last warning"})
            QCOMPARE(lines.filter(QLatin1String(event)).size(), 1);
        if (threads == 1 && traceLines > LogRing::traceCapacity) {
            // The oldest went: the first kept is the one a whole ring before the last.
            QVERIFY(trace.first().endsWith(QStringLiteral("trace %1").arg(traceLines - LogRing::traceCapacity)));
            QVERIFY(trace.last().endsWith(QStringLiteral("trace %1").arg(traceLines - 1)));
        }
        // Events and trace are held apart but come back merged by time, so the first event still
        // precedes the trace that was kept.
        QVERIFY(lines.first().contains(QLatin1String("login of the account"))); // in time order
        // What the ring keeps and what the terminal shows are separate: trace lines reach the
        // terminal only in the row whose rules ask for them.
        QCOMPARE(!terminal.filter(QStringLiteral("trace")).isEmpty(), traceOnTerminal);
        QVERIFY(!terminal.filter(QStringLiteral("the server went away")).isEmpty());
        // Puts back the handler that was active before, so later output no longer goes into the
        // static list.
        LogRing::replaceTerminal(before);
        LogRing::clear();
    }

    // A diagnostics file is of the session it is written in: after a switch of account, nothing of
    // the previous account's polls or the link's errors is in it.
    void diagnosticsArePerSession()
    {
        TestDb admin;
        const QString first = TestDb::uniqueLogin(QStringLiteral("prev"));
        const QString second = TestDb::uniqueLogin(QStringLiteral("next"));
        admin.createLoginAccount(first, QStringLiteral("pw1"));
        admin.createLoginAccount(second, QStringLiteral("pw2"), QStringLiteral("7"));
        // A recognisable text that only the first account has. Finding it after the switch would
        // prove that a poll was carried over.
        admin.setLiveRecord(first, QStringLiteral("111;222;333;"));
        AppFixture f;
        f.services().poll().setTiming({200, 3000, 4000});
        QVERIFY(f.logInAndWait(first, QStringLiteral("pw1")));
        // Waits until polls of the first account have really been recorded; otherwise there would
        // be nothing to carry over and the test would prove nothing.
        QTRY_VERIFY(f.services().diagnosticsSnapshot(first).records.size() >= 2);
        // The logout goes through the window and the same fixture stays in use, so both sessions
        // share one set of services. A new fixture would start empty and hide leftovers.
        QTest::mouseClick(f.main<QPushButton>("ButtonLogout"), Qt::LeftButton);
        QTRY_VERIFY(f.loginWindow()->isVisible());
        QVERIFY(f.logInAndWait(second, QStringLiteral("pw2")));
        const Diagnostics::Snapshot s = f.services().diagnosticsSnapshot(second);
        for (const Diagnostics::PolledRecord& r : s.records)
            QVERIFY2(!r.record.contains(QLatin1String("111;222;333;")), qPrintable(r.record));
        QCOMPARE(s.login, second);
    }

    void redaction_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("written");
        QTest::newRow("host kept") << "host = db.example.net:3307, db2.example.net" << "host = db.example.net:3307, db2.example.net";
        // The semicolon does not start a comment inside a value. The whole value is replaced, so
        // "still" must not be left behind.
        QTest::newRow("password") << "password=S3cret;still" << "password = <replaced>";
        QTest::newRow("user") << "user = registrar" << "user = <replaced>";
        QTest::newRow("key") << "publisher_key=AAAA" << "publisher_key = <replaced>";
        // An empty secret is reported as such, which tells a support person that it was never set
        // without revealing one that was.
        QTest::newRow("empty secret") << "password=" << "password = <empty>";
        QTest::newRow("section") << "[ftp]" << "[ftp]";
        // Comments are dropped altogether, since an old password may be noted in one.
        QTest::newRow("comment") << "; password was hunter22" << "";
        // A line that cannot be split into key and value is named by its number only. Its text
        // might be a secret, so it is not repeated.
        QTest::newRow("not key=value") << "hunter22" << "; line 1 left out: not key=value";
        // Lines as the program reads them (the same reader): a bare CR ends a line, so no secret
        // after one is shown as part of the value before it.
        QTest::newRow("CR LF") << "host=h\r\npassword=p" << "host = h\npassword = <replaced>";
        QTest::newRow("bare CR, secret after") << "host=h\rpassword=p" << "host = h\npassword = <replaced>";
    }
    void redaction()
    {
        QFETCH(QString, line);
        QFETCH(QString, written);
        // A dropped comment still leaves its line end, so the expected text for an empty row is a
        // single newline.
        QCOMPARE(Diagnostics::redactedConfig(line), written.isEmpty() ? QStringLiteral("\n") : written + u'\n');
    }

    // Secrets planted in the configuration, in comments and in the keychain appear in no form
    // anywhere in the file the window writes, nor in the folder the command line writes; what a
    // support person needs is there.
    void noSecretInAnyForm()
    {
        QTemporaryDir dir;
        const DatabaseEndpoint db = TestDb::programEndpoint();
        // The planted values contain characters such as +, /, & and ö, so the percent-encoded form
        // differs from the plain one and both are really searched for.
        const QString ftpUser = QStringLiteral("ftp-Plant-User/1+ö");
        const QString ftpPassword = QStringLiteral("Ftp&Pa55/wörd+Plant2=");
        const QString commentSecret = QStringLiteral("Old%Pa55 Plant3 comment");
        const QString publisherKey = QStringLiteral("UGxhbnQ0UHVibGlzaGVyS2V5Rm9yVGVzdHNPbmx5IQ==");
        const QString mqttUser = QStringLiteral("Broker-User-Plant7");
        const QString iniPath = dir.filePath(QStringLiteral("vantorel.ini"));
        {
            // The inner scope closes the file before the configuration is loaded from it. The
            // stream is a temporary and flushes at the end of its statement.
            QFile ini(iniPath);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            QTextStream(&ini) << "[database]\nhost=" << db.host << "\nport=" << db.port << "\nname=" << db.name << "\nuser=" << db.user
                              << "\npassword=" << db.password
                              << "\naccounts=" << (TestDb::ownAccounts() ? "own" : "shared")
                              << "\ntls=" << (db.tls == TlsMode::Required ? "required" : db.tls == TlsMode::Off ? "off" : "preferred")
                              << "\nca=" << db.ca << "\n; the password before: " << commentSecret
                              << "\n[device]\nhost=127.0.0.1\nport=1\n[wifi]\nssid=Home\n[ftp]\nhost=127.0.0.1\nport=2\nuser=" << ftpUser
                              << "\npassword=" << ftpPassword << "\ntls=off\n[update]\npublisher_key=" << publisherKey
                              << "\nfolder=" << dir.filePath(QStringLiteral("updates"))
                              << "\n[mqtt]\nhost=127.0.0.1\nuser=" << mqttUser << "\npassword_file=" << dir.filePath(QStringLiteral("broker.pw")) << "\n";
        }
        const DeploymentConfig config = DeploymentConfig::load(iniPath);
        QVERIFY2(config.isComplete(), qPrintable(config.problemMessage()));

        TestDb admin;
        const QString user = TestDb::uniqueLogin(QStringLiteral("diag"));
        const QString loginPassword = QStringLiteral("Login&Pa55/wörd Plant5");
        admin.createLoginAccount(user, loginPassword);
        UnitSimProcess unit(user, 300);
        // A report must be in the database before the login, so that the live records have
        // something to decode.
        QVERIFY(unit.waitForReports(1));
        AppFixture f(config);
        const QString wifiPassword = QStringLiteral("Wifi+Pa55/wörd=Plant6");
        // This password is in no file; it is known only to the fixture's secret store.
        f.secrets.write(QStringLiteral("ROUTER_PASSWORD"), wifiPassword);
        f.services().poll().setTiming({200, 3000, 4000});
        // The password typed into the login field first: a server of own accounts names it as the
        // user it refused.
        f.logIn(loginPassword, QStringLiteral("not-it"));
        // The refusal has to arrive before the real login starts, so that the failed attempt is
        // part of what the diagnostics may report.
        QTRY_VERIFY_WITH_TIMEOUT(MessageBox::recorded().contains(QStringLiteral("Login or password not found !!!! Please try again.")), 15000);
        MessageBox::takeRecorded();
        QVERIFY(f.logInAndWait(user, loginPassword));
        // Waits until the unit counts as connected, so the file is written from a session with
        // polled data and not from an empty one.
        QTRY_COMPARE_WITH_TIMEOUT(f.main<QGroupBox>("GroupBoxConnected")->title(), QStringLiteral(" Połaczono"), 10000);

        const QString zipPath = dir.filePath(QStringLiteral("support.zip"));
        auto* box = f.mainWindow()->findChild<DiagnosticsBox*>();
        QVERIFY(box);
        // The spy must exist before the click, or a signal sent straight away would be missed.
        QSignalSpy finished(box, &DiagnosticsBox::finished);
        // Supplies the answer to the file dialog in advance, as nobody is there to choose a name.
        FileDialog::setNextFileName(zipPath);
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("ButtonSaveDiagnostics")), Qt::LeftButton);
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(box->resultText().startsWith(QStringLiteral("Diagnostyka zapisana: ")));

        // The FTP user is not in this list; it is looked for separately in configuration.ini
        // below.
        const QStringList secrets = {db.password, ftpPassword, commentSecret, publisherKey, loginPassword, wifiPassword, mqttUser};
        const auto zip = readZip(zipPath);
        // Checked before the search for secrets, because an empty or incomplete archive would
        // contain none and pass.
        QCOMPARE(zip.keys(), entryNames);
        const QStringList found = leaks(zip, secrets);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        QVERIFY(zip.value(QStringLiteral("summary.txt")).contains(SessionState::softwareVersion.toUtf8()));
        QVERIFY(zip.value(QStringLiteral("summary.txt")).contains(QByteArray("Account " + user.toUtf8())));
        QVERIFY(zip.value(QStringLiteral("configuration.ini")).contains(QByteArray("host = " + db.host.toUtf8())));
        QVERIFY(zip.value(QStringLiteral("configuration.ini")).contains("password = <replaced>"));
        QVERIFY(!zip.value(QStringLiteral("configuration.ini")).contains(ftpUser.toUtf8())); // the FTP server's credentials
        QVERIFY(zip.value(QStringLiteral("live-records.txt")).contains("decoded intake "));
        QVERIFY(zip.value(QStringLiteral("log.txt")).contains("debug vantorel.lasttime")); // the trace too
        const QByteArray link = zip.value(QStringLiteral("database-link.txt"));
        QVERIFY(link.contains(QByteArray("connected to " + db.host.toUtf8())));
        // The newline is part of the text so that only a count of exactly zero matches.
        QVERIFY(!link.contains("statements sent (round trips) 0\n"));
        QVERIFY(zip.value(QStringLiteral("history.txt")).contains("samples "));

        // The command line, without a session: a folder.
        const QString folder = dir.filePath(QStringLiteral("support"));
        // The program is run as its own process, so it shares no memory with the fixture above and
        // learns of the secrets only through the configuration file and its surroundings.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTOREL_CONFIG"), iniPath);
        // Points to a folder inside the temporary directory, so settings of the user who runs the
        // tests are neither read nor changed.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("xdg")));
        // With the xcb platform and no DISPLAY, creating a GUI application would abort the
        // process. An exit code of 0 therefore shows that this mode needs none.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // no display needed
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        // The target has no .zip ending and is expected to become a folder with the same eight
        // files as the archive.
        p.start(QStringLiteral(VANTOREL_PROGRAM), {QStringLiteral("--diagnostics"), folder});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("Diagnostics written: ") + folder);
        const auto files = readFolder(folder);
        QCOMPARE(files.keys(), entryNames);
        const QStringList foundThere = leaks(files, secrets);
        QVERIFY2(foundThere.isEmpty(), qPrintable(foundThere.join(u'\n')));
        // No one logs in on this path, so the file is still written but says that there was no
        // link, instead of being left out.
        QVERIFY(files.value(QStringLiteral("database-link.txt")).startsWith("No database link in this run"));

        // A place that cannot be written is said, not taken for success.
        p.start(QStringLiteral(VANTOREL_PROGRAM), {QStringLiteral("--diagnostics"), QStringLiteral("/proc/no/such/place.zip")});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 1);
        // The reason goes to standard error and the exit code is 1, so a script can notice the
        // failure without reading the text.
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).startsWith(QStringLiteral("Diagnostics not written (/proc/no/such/place.zip): ")));
    }
};

// Unlike the device tests, these create real widgets and therefore need a full GUI application.
QTEST_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
