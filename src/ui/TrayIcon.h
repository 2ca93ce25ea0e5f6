#pragma once

#include "app/AlertMonitor.h"
#include "base/Bilingual.h"

#include <QColor>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

struct SessionState;

// The program's icon in the system tray: its colour is the live state (reporting, unit not
// reporting, server not reachable, not logged in), its menu shows the window, changes the mode,
// logs out or quits, and the monitor's alerts appear as desktop notifications.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    TrayIcon(AlertMonitor& alerts, const SessionState& session, QObject* parent = nullptr);

    // Where the mode submenu gets its items and the current one.
    std::function<QStringList()> modeNames;
    std::function<int()> currentMode;

    static QColor colourOf(AlertMonitor::State state);
    QColor colour() const { return colourOf(m_state); }
    QMenu& menu() { return m_menu; }
    QString lastNotification() const { return m_lastNotification; }
    // A desktop notification that is good news or a hint, not an alert.
    void inform(const Bilingual& text);
    bool isShown() const { return m_icon.isVisible(); }

signals:
    void showWindowRequested();
    void modeChosen(int index);
    void logOutRequested();
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState(AlertMonitor::State state);
    void notify(const QString& pl, const QString& en);
    void fillModeMenu();
    void retranslate();

    const SessionState& m_session;
    AlertMonitor::State m_state = AlertMonitor::State::LoggedOut;
    QSystemTrayIcon m_icon;
    QMenu m_menu;
    QMenu m_modes;
    QAction* m_show = nullptr;
    QAction* m_logOut = nullptr;
    QAction* m_quit = nullptr;
    QString m_lastNotification;
};
