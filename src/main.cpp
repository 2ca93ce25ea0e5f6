#include "base/DeploymentConfig.h"
#include "app/CommandLine.h"
#include "app/Diagnostics.h"
#include "base/LogRing.h"
#include "app/HistoryCommand.h"
#include "app/SecretStore.h"
#include "app/Settings.h"
#include "ui/ProgramRun.h"
#include "ui/VantorelApp.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <memory>

namespace {

// QStandardPaths builds AppDataLocation from these two names, so they must be set before a data
// path is asked for. Both ways of starting share this function and so reach the same folders.
void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
}

// Everything the command line answers without a window, so without a display.
int answerWithoutWindow(int argc, char* argv[], const CommandLine::Request& request)
{
    QCoreApplication app(argc, argv);
    nameTheProgram();
    Settings settings;
    const Language language = settings.chosenLanguage();
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (request.action) {
    case CommandLine::Action::ShowHelp:
        out << CommandLine::helpText(language);
        return 0;
    case CommandLine::Action::ShowVersion:
        out << CommandLine::versionText() << Qt::endl;
        return 0;
    case CommandLine::Action::ExportHistory:
        return HistoryCommand::run(QCoreApplication::arguments(),
                                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/history"),
                                   settings.text(Settings::Key::RLogin), language, out, err);
    case CommandLine::Action::WriteDiagnostics: {
        const QString login = settings.text(Settings::Key::RLogin);
        const auto snapshot = Diagnostics::withoutSession(
            DeploymentConfig::load(), login, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/history"));
        QString error;
        if (!Diagnostics::write(request.path, Diagnostics::collect(snapshot), &error)) {
            err << Bilingual{QStringLiteral("Nie zapisano diagnostyki (%1): %2"), QStringLiteral("Diagnostics not written (%1): %2")}
                       .in(language)
                       .arg(request.path, error)
                << Qt::endl;
            return 1;
        }
        out << Bilingual{QStringLiteral("Diagnostyka zapisana: %1"), QStringLiteral("Diagnostics written: %1")}.in(language).arg(request.path)
            << Qt::endl;
        return 0;
    }
    case CommandLine::Action::Refuse:
    case CommandLine::Action::OpenWindows:
    case CommandLine::Action::RunBridge:
        break;
    }
    // Said again in the language the settings hold, now that they are read.
    err << CommandLine::parse(QCoreApplication::arguments(), language).error << Qt::endl;
    return 2;
}

// The bridge is a program of its own, which never loads the widget library this one is linked
// with: this process becomes it (on Windows, starts it as a child and waits), with the arguments
// after --bridge.
int runBridge(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/vantorel-bridge");
#ifdef Q_OS_WIN
    // No exec here: the bridge runs as a child with this console, and its exit status is ours.
    QProcess bridge;
    bridge.setProcessChannelMode(QProcess::ForwardedChannels);
    bridge.setInputChannelMode(QProcess::ForwardedInputChannel);
    bridge.start(program, QCoreApplication::arguments().mid(2));
    if (!bridge.waitForStarted()) {
        std::fprintf(stderr, "vantorel: %s cannot be started\n", qPrintable(program));
        return 1;
    }
    bridge.waitForFinished(-1);
    return bridge.exitCode();
#else
    const QByteArray path = QFile::encodeName(program);
    std::vector<char*> arguments{const_cast<char*>(path.constData())};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execv(path.constData(), arguments.data());
    std::fprintf(stderr, "vantorel: %s cannot be started: %s\n", path.constData(), std::strerror(errno));
    return 1;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    // From the start: a diagnostics file holds the whole run's log.
    LogRing::install();
    if (argc > 1) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const CommandLine::Request request = CommandLine::parse(arguments, Language::English);
        if (request.action == CommandLine::Action::RunBridge)
            return runBridge(argc, argv);
        if (request.action != CommandLine::Action::OpenWindows)
            return answerWithoutWindow(argc, argv, request);
    }

    QApplication app(argc, argv);
    nameTheProgram();
    QApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
    // The menu entry the windows belong to (Wayland's application id) and their icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.vantorel.Vantorel"));
    QIcon icon;
    for (const int size : {48, 256})
        icon.addFile(QStringLiteral(":/icons/io.github.vantorel.Vantorel-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    QApplication::setQuitOnLastWindowClosed(false); // the windows decide when the program ends

    Settings settings;
    KeychainSecretStore keychain;
    MemorySecretStore noKeychain;
    // VANTOREL_NO_KEYCHAIN=1: remember no passwords (machines without a keychain service).
    SecretStore& secrets = qEnvironmentVariableIntValue("VANTOREL_NO_KEYCHAIN") == 1
                               ? static_cast<SecretStore&>(noKeychain)
                               : static_cast<SecretStore&>(keychain);

    return runProgram(std::make_unique<VantorelApp>(DeploymentConfig::load(), settings, secrets), settings);
}
