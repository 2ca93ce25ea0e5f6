/*
 * Runs the whole application inside a test, with temporary settings, secrets held by a
 * MemorySecretStore and a clock the test can move. The constructor starts the application at once;
 * tests then reach its windows and controls through the accessors and log in by simulated typing.
 * Members are destroyed in reverse order, so the application goes before the settings, secrets and
 * clock it was given.
 */
#pragma once

#include "app/SecretStore.h"
#include "app/SessionServices.h"
#include "app/Settings.h"
#include "base/Clock.h"
#include "cloud/DatabaseLink.h"
#include "support/TestDb.h"
#include "ui/LiveView.h"
#include "ui/LoginWindow.h"
#include "ui/MainWindow.h"
#include "ui/NetworksWindow.h"
#include "ui/RegistrationWindow.h"
#include "ui/SettingsForm.h"
#include "ui/SettingsTab.h"
#include "ui/VantorelApp.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The system clock, moved by a settable offset.
class ShiftedClock final : public Clock
{
public:
    // The offset is in seconds and read on each call, so a test can jump in mid-run: 3600 is an
    // hour ahead, a negative value goes back.
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc().addSecs(offset); }
    qint64 offset = 0;
};

struct AppFixture
{
    // `settingsFile`: the user's settings to start with (a fresh file when empty).
    explicit AppFixture(DeploymentConfig config = TestDb::config(), const QString& stylesDir = QStringLiteral(VANTOREL_STYLES_DIR "/"),
                        const QString& settingsFile = {})
        : settings(std::make_unique<QSettings>(settingsFile.isEmpty() ? dir.filePath(QStringLiteral("settings.ini")) : settingsFile,
                                               QSettings::IniFormat))
    {
        app = std::make_unique<VantorelApp>(std::move(config), settings, secrets, clock, stylesDir);
        // Set before start(), so an exit requested while starting is counted as well.
        app->setExitProcess([this] { ++exits; });
        app->start();
    }
    LoginWindow* loginWindow() { return &app->loginWindow(); }
    MainWindow* mainWindow() { return &app->mainWindow(); }
    RegistrationWindow* registrationWindow() { return &app->registrationWindow(); }
    NetworksWindow* networksWindow() { return &app->networksWindow(); }
    SessionServices& services() { return app->services(); }
    SessionState& session() { return app->session(); }
    // findChild searches the whole tree and returns null when the name or the type T does not
    // match.
    template <typename T>
    T* login(const char* name) { return loginWindow()->findChild<T*>(QString::fromLatin1(name)); }
    template <typename T>
    T* main(const char* name) { return mainWindow()->findChild<T*>(QString::fromLatin1(name)); }
    QString text(const char* name) { return main<QLabel>(name)->text(); }

    void logIn(const QString& user, const QString& password)
    {
        login<QLineEdit>("EditULogin")->setText(user);
        login<QLineEdit>("EditUPassword")->setText(password);
        QTest::keyClick(login<QLineEdit>("EditUPassword"), Qt::Key_Return); // Enter logs in
    }
    // Logs in and waits for the main window and its first reads.
    bool logInAndWait(const QString& user, const QString& password)
    {
        logIn(user, password);
        // Visibility is tested first, so the services are not asked before the main window shows.
        // Waiting keeps events running; false means 15 seconds passed.
        return QTest::qWaitFor([&] { return mainWindow()->isVisible() && services().database().pending() == 0; }, 15000);
    }

    // Must stay ahead of settings, whose initializer asks it for a path.
    QTemporaryDir dir;
    Settings settings;
    MemorySecretStore secrets;
    ShiftedClock clock;
    std::unique_ptr<VantorelApp> app;
    int exits = 0; // times the program would have ended
};

