#include "base/DeploymentConfig.h"
#include "app/HistoryCommand.h"
#include "app/SecretStore.h"
#include "app/Settings.h"
#include "ui/ProgramRun.h"
#include "ui/VantorelApp.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
}

// For scripts: no window, no display needed.
int exportHistory(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    nameTheProgram();
    Settings settings;
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The language the user chose in the window; English where none was ever chosen.
    const bool chosen = settings.store().contains(Settings::name(Settings::Key::InterfaceLanguage));
    const Language language = chosen ? languageFromIndex(settings.number(Settings::Key::InterfaceLanguage)) : Language::English;
    return HistoryCommand::run(QCoreApplication::arguments(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/history"),
                               settings.text(Settings::Key::RLogin), language, out, err);
}

} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (HistoryCommand::option == QLatin1String(argv[i]))
            return exportHistory(argc, argv);

    QApplication app(argc, argv);
    nameTheProgram();
    QApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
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
