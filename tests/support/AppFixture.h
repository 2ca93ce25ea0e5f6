#pragma once

#include "app/Clock.h"
#include "app/SecretStore.h"
#include "app/Settings.h"
#include "support/TestDb.h"
#include "cloud/DatabaseLink.h"
#include "ui/TDM.h"
#include "ui/TForm1.h"
#include "ui/TFormLogin.h"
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
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc().addSecs(offset); }
    qint64 offset = 0;
};

struct AppFixture
{
    explicit AppFixture(DeploymentConfig config = TestDb::config(), const QString& stylesDir = QStringLiteral(VANTOREL_STYLES_DIR "/"))
        : settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat))
    {
        app = std::make_unique<VantorelApp>(std::move(config), settings, secrets, clock, stylesDir);
        ctx().exitProcess = [this] { ++exits; };
        app->start();
    }
    AppContext& ctx() { return app->context(); }
    template <typename T>
    T* login(const char* name) { return ctx().login->findChild<T*>(QString::fromLatin1(name)); }
    template <typename T>
    T* main(const char* name) { return ctx().main->findChild<T*>(QString::fromLatin1(name)); }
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
        return QTest::qWaitFor([&] { return ctx().main->isVisible() && ctx().dm->db().pending() == 0; }, 15000);
    }

    QTemporaryDir dir;
    Settings settings;
    MemorySecretStore secrets;
    ShiftedClock clock;
    std::unique_ptr<VantorelApp> app;
    int exits = 0; // times the program would have ended
};

