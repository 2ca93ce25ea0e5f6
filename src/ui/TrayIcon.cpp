/*
 * Shows the alert monitor's state as a coloured tray icon and turns its alerts into notifications.
 * The constructor builds the menu, subscribes to the monitor and then draws the current state;
 * later changes come through showState(), which redraws the icon and refreshes the texts. User
 * choices leave as signals, so the receiver does the showing, mode change, logout or quitting. The
 * mode list is asked for through two callbacks when the menu is about to open.
 */
#include "ui/TrayIcon.h"

#include "app/SessionState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>

TrayIcon::TrayIcon(AlertMonitor& alerts, const SessionState& session, QObject* parent)
    : QObject(parent), m_session(session)
{
    m_show = m_menu.addAction(QString(), this, &TrayIcon::showWindowRequested);
    m_menu.addMenu(&m_modes);
    m_logOut = m_menu.addAction(QString(), this, &TrayIcon::logOutRequested);
    m_menu.addSeparator();
    m_quit = m_menu.addAction(QString(), this, &TrayIcon::quitRequested);
    connect(&m_menu, &QMenu::aboutToShow, this, &TrayIcon::fillModeMenu);
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit showWindowRequested();
    });
    connect(&alerts, &AlertMonitor::stateChanged, this, &TrayIcon::showState);
    connect(&alerts, &AlertMonitor::raised, this, [this](AlertMonitor::Alert, const QString& pl, const QString& en) { notify(pl, en); });
    QCoreApplication::instance()->installEventFilter(this);
    retranslate();
    // stateChanged brings later states; the present one has to be fetched here, or the icon would
    // have no picture until the first change.
    showState(alerts.state());
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon.show();
}

QColor TrayIcon::colourOf(AlertMonitor::State state)
{
    switch (state) {
    case AlertMonitor::State::Reporting:
        return QColor(0x2c, 0xa0, 0x2c);
    case AlertMonitor::State::UnitSilent:
        return QColor(0xe0, 0xa0, 0x30);
    case AlertMonitor::State::ServerUnreachable:
        return QColor(0xd6, 0x27, 0x28);
    case AlertMonitor::State::LoggedOut:
        break;
    }
    return QColor(0x9e, 0x9e, 0x9e);
}

void TrayIcon::showState(AlertMonitor::State state)
{
    m_state = state;
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap goes into the icon; a pixmap should
        // not be copied while it is being painted on.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
        painter.setBrush(colour());
        // The circle spans 3 to 29 and the 2-pixel pen adds 1 on either side, so the outline stays
        // within 2 to 30 of the 32-pixel picture.
        painter.drawEllipse(QRectF(3, 3, 26, 26));
    }
    m_icon.setIcon(QIcon(picture));
    retranslate();
}

void TrayIcon::retranslate()
{
    m_show->setText(tr("Pokaż okno"));
    m_modes.setTitle(tr("Tryb pracy"));
    m_logOut->setText(tr("Wyloguj"));
    m_quit->setText(tr("Zakończ"));
    // The state's number picks the text, so this order must follow the enumerators of
    // AlertMonitor::State, and a new state needs its own entry or the index runs past the end.
    const QString states[] = {tr("Nie zalogowano"), tr("Centrala raportuje"), tr("Centrala nie raportuje"),
                              tr("Brak połączenia z serwerem")};
    m_icon.setToolTip(QStringLiteral("Vantorel — ") + states[static_cast<int>(m_state)]);
    m_modes.setEnabled(m_state != AlertMonitor::State::LoggedOut);
    m_logOut->setEnabled(m_state != AlertMonitor::State::LoggedOut);
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    // A new translation is announced to the application; the tray is no widget to hear it.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void TrayIcon::inform(const Bilingual& text)
{
    m_lastNotification = text.in(m_session.language);
    m_icon.showMessage(QStringLiteral("Vantorel"), m_lastNotification, QSystemTrayIcon::Information);
}

void TrayIcon::notify(const QString& pl, const QString& en)
{
    m_lastNotification = Bilingual{pl, en}.in(m_session.language);
    m_icon.showMessage(QStringLiteral("Vantorel"), m_lastNotification, QSystemTrayIcon::Warning);
}

void TrayIcon::fillModeMenu()
{
    m_modes.clear();
    // Calling an unset std::function throws. Without modeNames the submenu is empty; without
    // currentMode the -1 matches no index and nothing is ticked.
    const QStringList names = modeNames ? modeNames() : QStringList();
    const int current = currentMode ? currentMode() : -1;
    for (int i = 0; i < names.size(); ++i) {
        QAction* action = m_modes.addAction(names.at(i), this, [this, i] { emit modeChosen(i); });
        action->setCheckable(true);
        action->setChecked(i == current);
    }
}
