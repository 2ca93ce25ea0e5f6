// vantorel-bridge: the unit in the home's automation, without a window (vantorel --bridge).
#include "app/Bridge.h"
#include "app/CommandLine.h"
#include "app/Diagnostics.h"
#include "app/SecretStore.h"
#include "app/Settings.h"
#include "base/DeploymentConfig.h"
#include "base/LogRing.h"
#include "home/BridgeConfig.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Ctrl+C, closing the console and logging off arrive on a thread of their own: the quit is queued
// to the event loop, so the bridge says goodbye on the broker as on a signal elsewhere.
BOOL WINAPI onConsoleEvent(DWORD)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    // TRUE marks the event as handled, so on Ctrl+C the default handler, which ends the process at
    // once, does not run.
    return TRUE;
}

void quitOnSignals(QCoreApplication&)
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
#else
// The signal handler writes to [1] and the event loop watches [0]; both are -1 until
// quitOnSignals() has made the pair.
int g_signalPipe[2] = {-1, -1};

// Runs in the middle of whatever the signal interrupted, so it may call only async-signal-safe
// functions. write() is one and Qt's calls are not, so it only sends a byte, and the quit itself
// happens in the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM (systemd stopping the service) and SIGINT end the event loop, so the bridge says
// goodbye on the broker instead of leaving it to the last will.
void quitOnSignals(QCoreApplication& app)
{
    // Without the pair no handler is installed, and both signals keep their default action of
    // ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    // The handlers go in last: by then the pair and its notifier exist, so an early signal finds
    // somewhere to write.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#endif

// Reads a secret from the keychain, waiting for it here: the bridge has nothing to do before.
std::optional<QString> readSecret(SecretStore& secrets, const QString& key)
{
    std::optional<QString> value;
    bool done = false;
    QObject context;
    // The callback writes to this function's locals by reference, which holds because the loop
    // below does not return before it has run.
    secrets.read(key, &context, [&](std::optional<QString> v) {
        value = std::move(v);
        done = true;
    });
    // Sleeps between events instead of spinning, and is skipped if the callback has already run
    // inside read().
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    LogRing::install();
    QCoreApplication app(argc, argv);
    // Both names become part of the AppDataLocation path asked for below, so they are set before
    // anything looks for the program's folders.
    QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
    QTextStream err(stderr);
    QTextStream out(stdout);

    Settings settings;
    const Language language = settings.chosenLanguage();
    // Prints the reason in the chosen language and hands the status back, so that a caller can
    // write "return fail(...)".
    const auto fail = [&](int status, const Bilingual& why) {
        err << why.in(language) << Qt::endl;
        return status;
    };
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool rememberBrokerPassword = arguments.contains(QStringLiteral("--remember-broker-password"));
    // The first argument that decides wins: "--help --x" prints the help and returns 0, "--x
    // --help" is refused with 2. An unknown option also stops "--remember-broker-password" before
    // anything is stored.
    for (const QString& a : arguments) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << CommandLine::helpText(language);
            return 0;
        }
        if (a != QLatin1String("--remember-broker-password"))
            return fail(2, {QStringLiteral("Nieznana opcja mostu: %1\nOpcje programu: vantorel --help").arg(a),
                            QStringLiteral("Unknown option of the bridge: %1\nThe program's options: vantorel --help").arg(a)});
    }

    const DeploymentConfig config = DeploymentConfig::load();
    if (!config.isComplete())
        return fail(Bridge::BadSettings, {config.problemMessage(Language::Polish), config.problemMessage(Language::English)});
    BridgeConfig bridge = BridgeConfig::from(config.homeAutomation);
    for (const Bilingual& w : std::as_const(bridge.warnings))
        err << w.in(language) << Qt::endl;
    // Warnings let the start go on, problems end it; all of them are printed first, so the user
    // can mend the file in one go.
    if (!bridge.problems.isEmpty()) {
        for (const Bilingual& p : std::as_const(bridge.problems))
            err << p.in(language) << Qt::endl;
        return Bridge::BadSettings;
    }

    KeychainSecretStore keychain;
    MemorySecretStore noKeychain;
    // Only the value 1 turns the keychain off; unset or not a number reads as 0. The casts give
    // both branches the one type that the conditional needs.
    SecretStore& secrets = qEnvironmentVariableIntValue("VANTOREL_NO_KEYCHAIN") == 1 ? static_cast<SecretStore&>(noKeychain)
                                                                                      : static_cast<SecretStore&>(keychain);
    if (rememberBrokerPassword) {
        // Taken from standard input and not as an argument, since arguments can show in the
        // system's process list. End of input without a line counts as empty.
        const QString password = QTextStream(stdin).readLine();
        if (password.isEmpty())
            return fail(Bridge::BadSettings, {QStringLiteral("Nie podano hasła brokera na standardowym wejściu."),
                                              QStringLiteral("No broker password was given on standard input.")});
        // Stored under the same key that a normal start reads below, so both runs must see the
        // same broker settings.
        secrets.write(bridge.brokerSecretKey(), password);
        out << Bilingual{QStringLiteral("Hasło brokera %1 zapisane w pęku kluczy."), QStringLiteral("The password of broker %1 is stored in the keychain.")}
                   .in(language)
                   .arg(bridge.broker.host)
            << Qt::endl;
        return 0;
    }

    // The broker's password: its file, else the keychain; a broker without users needs none.
    if (!bridge.brokerPasswordFile.isEmpty()) {
        Bilingual problem;
        const std::optional<QString> password = readPasswordFile(bridge.brokerPasswordFile, &problem);
        if (!password)
            return fail(Bridge::BadSettings, problem);
        bridge.broker.password = *password;
    } else if (!bridge.broker.user.isEmpty()) {
        // A missing entry and an empty one both become an empty string and end in the same
        // message.
        bridge.broker.password = readSecret(secrets, bridge.brokerSecretKey()).value_or(QString());
        if (bridge.broker.password.isEmpty())
            return fail(Bridge::BadSettings,
                        {QStringLiteral("Brak hasła użytkownika %1 brokera: zapisz je poleceniem vantorel --bridge "
                                        "--remember-broker-password albo podaj [mqtt] password_file=.").arg(bridge.broker.user),
                         QStringLiteral("No password for the broker's user %1: store it with vantorel --bridge "
                                        "--remember-broker-password, or give [mqtt] password_file=.").arg(bridge.broker.user)});
    }

    // The account: the one named, else the one last logged in to in the window.
    const QString remembered = settings.text(Settings::Key::RLogin);
    const QString login = bridge.login.isEmpty() ? remembered : bridge.login;
    if (login.isEmpty())
        return fail(Bridge::BadSettings, {QStringLiteral("Brak konta: zaloguj się raz w oknie programu albo podaj [bridge] login=."),
                                          QStringLiteral("No account: log in once in the program's window, or give [bridge] login=.")});
    std::optional<QString> password;
    if (!bridge.passwordFile.isEmpty()) {
        Bilingual problem;
        password = readPasswordFile(bridge.passwordFile, &problem);
        if (!password)
            return fail(Bridge::BadSettings, problem);
    } else if (login == remembered) {
        // The keychain's password belongs to the login remembered from the window. With "a"
        // remembered and login=b configured, it is not read for "b", which then needs a password
        // file.
        password = readSecret(secrets, Settings::name(Settings::Secret::RPassword));
    }
    if (!password || password->isEmpty())
        return fail(Bridge::BadSettings,
                    {QStringLiteral("Brak hasła konta %1: zaloguj się nim w oknie programu (hasło trafia do pęku kluczy) albo podaj "
                                    "[bridge] password_file=.").arg(login),
                     QStringLiteral("No password for the account %1: log in with it in the program's window (the password goes to "
                                    "the keychain), or give [bridge] password_file=.").arg(login)});

    // From here on a signal ends the event loop; during the checks and keychain waits above it
    // still ends the process directly.
    quitOnSignals(app);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    Bridge running(config, bridge, language, data + QStringLiteral("/history"), Diagnostics::bridgeStatusFile(data));
    // Queued, because exit() has no effect before exec() runs: a finish reported from within
    // start() waits in the queue and still ends the program with its status.
    QObject::connect(&running, &Bridge::finished, &app, [](int status) { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    running.start(login, *password);
    // Returns the status the bridge finished with, or 0 when a signal or console event asked to
    // quit.
    return app.exec();
}
