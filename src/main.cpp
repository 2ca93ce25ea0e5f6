#include "base/DeploymentConfig.h"
#include "app/SecretStore.h"
#include "app/Settings.h"
#include "ui/ProgramRun.h"
#include "ui/VantorelApp.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
    QApplication::setOrganizationName(QStringLiteral("Vantorel"));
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
