// The program's windows on a real display, for a screen reader's view of them through the
// accessibility bus (tests/a11y/bus_walk.py drives it). One command a line on standard input,
// one answer a line on standard output: "ok ..." or "error ...".
//
//   login                  logs in to a fresh account whose unit-sim reports every half second
//   show WINDOW            login | main | registration | networks | update: shown and active
//   page N                 the main window's tab N
//   lang N                 the language list of the settings tab: 0 Polish, 1 English
//   status                 the main window says something on its status line (the Wi-Fi help)
//   scan                   the networks window scans (unit-sim's networks)
//   saves                  how many saves the program has started
//   quit

#include "support/AppFixture.h"
#include "support/UnitSimProcess.h"
#include "ui/MessageBox.h"
#include "ui/UpdateWindow.h"
#include "unit/ParameterSaver.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

void answer(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

class Host
{
public:
    Host()
        : m_login(TestDb::uniqueLogin(QStringLiteral("a11y"))),
          m_unit(std::make_unique<UnitSimProcess>(m_login, 500, QStringList{QStringLiteral("--device-port"), QStringLiteral("any")}))
    {
        QFile ssid(m_dir.filePath(QStringLiteral("ssid.txt")));
        ssid.open(QIODevice::WriteOnly);
        ssid.write("Vantorel_Config\n"); // the configuration network: the scan and the identity query work
        ssid.close();
        DeploymentConfig config = TestDb::config();
        config.device.port = m_unit->devicePort();
        config.wifi.ssid.clear();
        config.wifi.ssidFile = ssid.fileName();
        m_db.createLoginAccount(m_login, QStringLiteral("pw"));
        m_app.emplace(config);
        m_saves = std::make_unique<QSignalSpy>(&m_app->services().saver(), &ParameterSaver::storing);
    }

    QString run(const QStringList& words)
    {
        const QString verb = words.value(0);
        const QString arg = words.value(1);
        if (verb == u"login") {
            m_app->loginWindow()->hide();
            m_app->logIn(m_login, QStringLiteral("pw"));
            const bool shown = QTest::qWaitFor([this] { return m_app->mainWindow()->isVisible(); }, 15000)
                               && QTest::qWaitFor([this] { const QString t = m_app->text("LabelCzerpnia"); return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); }); }, 15000);
            return shown ? QStringLiteral("ok") : QStringLiteral("error no live values after logging in");
        }
        if (verb == u"show") {
            QWidget* w = window(arg);
            if (!w)
                return QStringLiteral("error no window ") + arg;
            w->show();
            w->raise();
            w->activateWindow();
            QApplication::setActiveWindow(w);
            return QTest::qWaitForWindowActive(w) ? QStringLiteral("ok ") + w->windowTitle() : QStringLiteral("error not active");
        }
        if (verb == u"hide") {
            QWidget* w = window(arg);
            if (w)
                w->hide();
            return QStringLiteral("ok");
        }
        if (verb == u"page") {
            auto* tabs = m_app->main<QTabWidget>("TabControl1");
            tabs->setCurrentIndex(arg.toInt());
            return QStringLiteral("ok ") + tabs->tabText(tabs->currentIndex()).remove(u'&');
        }
        if (verb == u"lang") {
            m_app->main<QComboBox>("ComboBoxLanguage")->setCurrentIndex(arg.toInt());
            QCoreApplication::processEvents();
            return QStringLiteral("ok");
        }
        if (verb == u"status") {
            m_app->mainWindow()->showWifiConfiguration();
            return QStringLiteral("ok ") + m_app->text("Info_Label");
        }
        if (verb == u"scan") {
            NetworksWindow* w = m_app->networksWindow();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("ButtonScan")), Qt::LeftButton);
            auto* grid = w->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
            return QTest::qWaitFor([grid] { return grid->rowCount() > 0; }, 15000) ? QStringLiteral("ok %1").arg(grid->rowCount())
                                                                                  : QStringLiteral("error no networks");
        }
        if (verb == u"saves")
            return QStringLiteral("ok %1").arg(m_saves->count());
        return QStringLiteral("error unknown command ") + verb;
    }

private:
    QWidget* window(const QString& name)
    {
        if (name == u"login")
            return m_app->loginWindow();
        if (name == u"main")
            return m_app->mainWindow();
        if (name == u"registration")
            return m_app->registrationWindow();
        if (name == u"networks")
            return m_app->networksWindow();
        if (name == u"update")
            return &m_app->app->updateWindow();
        return nullptr;
    }

    QTemporaryDir m_dir;
    TestDb m_db;
    const QString m_login;
    std::unique_ptr<UnitSimProcess> m_unit;
    std::optional<AppFixture> m_app;
    std::unique_ptr<QSignalSpy> m_saves;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel-a11y-host"));
    MessageBox::setRecording(true); // a box would wait for a click nobody makes
    Host host;
    answer(QStringLiteral("ok ready"));
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        answer(host.run(QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts)));
    });
    return app.exec();
}
