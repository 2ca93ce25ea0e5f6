/*
 * Checks the command line on three levels. The parser is called directly with a table of argument
 * lists, once per language; the built program is started as a child process and judged by its exit
 * code and its two output streams; and the configuration path is asked for again and again while
 * files and environment variables change around it. That last test alters this process's own
 * environment, which runProgram copies, so it comes after the tests that start the program.
 * Nothing here opens a window, and the test runs without a GUI application object.
 */
#include "app/CommandLine.h"
#include "base/DeploymentConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Leaves an empty file behind: the lookup under test goes by a file's presence, not its content. A
// failed QVERIFY returns from this helper only, so the calling test is marked as failed but runs
// on.
void writeFile(const QString& path)
{
    // The temporary folders start out empty, and open() does not create the missing "Vantorel"
    // folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// The built program, with no display at all: what the command line answers must not need one.
Run runProgram(const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The xcb plugin cannot start without an X server, so a program that created its GUI
    // application before answering would abort here instead of exiting with 0 or 2.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VANTOREL_PROGRAM), arguments);
    if (!p.waitForFinished(20000))
        p.kill();
    // A crash has no exit code of its own and becomes -1, which matches neither the 0 nor the 2
    // the tests expect.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// The command line: what each form of it asks for, the answers of the built program without a
// display, and where the deployment's configuration is looked for.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // The error column holds the first line of the English message; an empty one means the
    // arguments are accepted. Actions travel as int, which Qt Test can store and print without
    // registering the enum.
    void requests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("error");
        using A = CommandLine::Action;
        QTest::newRow("none") << QStringList{} << int(A::OpenWindows) << "";
        // "offscreen" and "Fusion" must be taken as values of the options before them, or they
        // would be refused as stray arguments like file.csv below.
        QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen", "-style", "Fusion", "-reverse"}
                                          << int(A::OpenWindows) << "";
        QTest::newRow("help") << QStringList{"--help"} << int(A::ShowHelp) << "";
        QTest::newRow("help, short") << QStringList{"-h"} << int(A::ShowHelp) << "";
        QTest::newRow("version") << QStringList{"--version"} << int(A::ShowVersion) << "";
        QTest::newRow("export") << QStringList{"--export-history", "2026-12-01", "2026-12-02", "-", "--login", "a"}
                                << int(A::ExportHistory) << "";
        QTest::newRow("diagnostics") << QStringList{"--diagnostics", "support.zip"} << int(A::WriteDiagnostics) << "";
        QTest::newRow("diagnostics without a file") << QStringList{"--diagnostics"} << int(A::Refuse)
                                                    << "Missing value after '--diagnostics'.";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << int(A::Refuse) << "Unknown option: frobnicate";
        QTest::newRow("a value missing") << QStringList{"-platform"} << int(A::Refuse) << "Missing value after '-platform'.";
        QTest::newRow("stray argument") << QStringList{"file.csv"} << int(A::Refuse) << "Unexpected argument: file.csv";
        QTest::newRow("login without export") << QStringList{"--login", "a"} << int(A::Refuse)
                                              << "--login is used with --export-history.";
    }
    void requests()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, error);
        // The program's name goes first, as in main(); parse must pass over it and not report it
        // as an unexpected argument.
        const CommandLine::Request r = CommandLine::parse(QStringList{QStringLiteral("vantorel")} + arguments, Language::English);
        QCOMPARE(int(r.action), action);
        if (r.action == CommandLine::Action::WriteDiagnostics)
            QCOMPARE(r.path, QStringLiteral("support.zip"));
        if (!error.isEmpty())
            QCOMPARE(r.error, error + QStringLiteral("\nThe program's options: vantorel --help"));
        // In Polish only the presence of an error and its closing line are compared, so the table
        // needs no second set of texts.
        const CommandLine::Request pl = CommandLine::parse(QStringList{QStringLiteral("vantorel")} + arguments, Language::Polish);
        QCOMPARE(pl.error.isEmpty(), error.isEmpty());
        QVERIFY(pl.error.isEmpty() || pl.error.endsWith(QStringLiteral("Opcje programu: vantorel --help")));
    }

    void answersWithoutADisplay()
    {
        const Run version = runProgram({QStringLiteral("--version")});
        QCOMPARE(version.code, 0);
        QCOMPARE(version.out, QStringLiteral("vantorel " VANTOREL_PROJECT_VERSION "\n"));

        const Run help = runProgram({QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        for (const char* shown : {"--export-history FROM TO FILE", "--login LOGIN", "--diagnostics FILE", "--version", "~/.config/Vantorel/vantorel.ini"})
            QVERIFY2(help.out.contains(QLatin1String(shown)), shown);

        const Run refused = runProgram({QStringLiteral("--frobnicate")});
        QCOMPARE(refused.code, 2);
        // A refusal goes to standard error alone, so whoever reads standard output never gets the
        // message as data.
        QVERIFY(refused.out.isEmpty());
        QVERIFY2(refused.err.startsWith(QStringLiteral("Unknown option: frobnicate")), qPrintable(refused.err));
    }

    // $VANTOREL_CONFIG, else the user's, else the computer's (XDG_CONFIG_DIRS), else beside the program.
    void configurationIsLookedFor()
    {
        QTemporaryDir home;
        QTemporaryDir system;
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", system.path().toUtf8());
        // A value inherited from the developer's shell would win over both folders and hide the
        // steps below.
        qunsetenv("VANTOREL_CONFIG");
        const QString user = home.filePath(QStringLiteral("Vantorel/vantorel.ini"));
        const QString computer = system.filePath(QStringLiteral("Vantorel/vantorel.ini"));
        QCOMPARE(DeploymentConfig::defaultPath(), user); // none yet: the user's, which the message names
        // The less preferred file is created first, so that the answer has to change with each new
        // file; a path remembered from an earlier call would fail here.
        writeFile(computer);
        QCOMPARE(DeploymentConfig::defaultPath(), computer);
        writeFile(user);
        QCOMPARE(DeploymentConfig::defaultPath(), user);
        // Nothing creates this file: the variable's path is returned as it stands, even with the
        // user's file present.
        qputenv("VANTOREL_CONFIG", "/somewhere/else.ini");
        QCOMPARE(DeploymentConfig::defaultPath(), QStringLiteral("/somewhere/else.ini"));
        qunsetenv("VANTOREL_CONFIG");
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
