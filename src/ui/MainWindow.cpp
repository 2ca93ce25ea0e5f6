#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

#include "ui/InterfaceLanguage.h"

#include "app/PollCycle.h"
#include "app/SessionServices.h"
#include "app/SessionState.h"
#include "cloud/DatabaseLink.h"
#include "app/Settings.h"
#include "device/DeviceLink.h"
#include "history/HistoryStore.h"
#include "ui/Accessibility.h"
#include "ui/AlertSettingsBox.h"
#include "ui/HistoryTab.h"
#include "ui/LiveView.h"
#include "ui/MessageBox.h"
#include "ui/ModeAndOutputs.h"
#include "ui/SettingsForm.h"
#include "ui/SettingsTab.h"
#include "ui/StatusLine.h"
#include "ui/WheelGuard.h"
#include "ui/StylePicker.h"
#include "ui/WifiSection.h"
#include "unit/ParameterSaver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

MainWindow::MainWindow(SessionServices& services, Settings& settings, SecretStore& secrets, SessionState& session,
                       const Clock& clock, const WindowStyle& style, QWidget* parent)
    : QWidget(parent), m_services(services), m_settings(settings), m_session(session),
      m_ui(std::make_unique<Ui::MainWindow>())
{
    m_ui->setupUi(this);
    InterfaceLanguage::track(this, "MainWindow");
    // The whole interface follows the language list, at once, and the choice is kept.
    m_ui->ComboBoxLanguage->setCurrentIndex(m_settings.number(Settings::Key::InterfaceLanguage) == 1 ? 1 : 0);
    m_session.language = languageFromIndex(m_ui->ComboBoxLanguage->currentIndex());
    connect(m_ui->ComboBoxLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_session.language = languageFromIndex(index);
        m_settings.set(Settings::Key::InterfaceLanguage, index);
        InterfaceLanguage::apply(m_session.language);
    });

    m_ui->Buttonwifitype->hide();
    m_ui->Label90->hide();
    m_ui->EditBacklight->hide();
    m_ui->ComboLang->hide();
    m_session.wifiFirmwareVersion = QStringLiteral("0.0.0");
    m_session.firmwareData1Ver = 0;
    m_ui->LabelSoftware->setText(QStringLiteral("Software ver: ") + SessionState::softwareVersion);
    m_ui->LabelFirmware->setText(m_session.firmwareLabel);

    m_status = std::make_unique<StatusLine>(m_ui->Info_Label, [this] { return m_session.language; });
    m_stylePicker = std::make_unique<StylePicker>(*m_ui, *this, session, style);
    m_liveView = std::make_unique<LiveView>(*m_ui, *m_status, session, clock);
    m_wifiSection = std::make_unique<WifiSection>(*m_ui, *m_status, settings, secrets, session, services);
    m_settingsForm = std::make_unique<SettingsForm>(*m_ui, *this, session);
    connect(m_settingsForm.get(), &SettingsForm::valueReplaced, this, [this](const Bilingual& said) { m_status->note(said); });
    m_settingsTab = std::make_unique<SettingsTab>(*m_ui, *m_settingsForm, *m_status, session, services.database(),
                                                  services.saver(), services.poll());
    m_modeAndOutputs = std::make_unique<ModeAndOutputs>(*m_ui, *m_settingsTab, services.poll());
    connect(m_settingsTab.get(), &SettingsTab::userChoicePending, m_liveView.get(), &LiveView::holdUserChoice);
    WheelGuard::protect(this);
    connect(m_stylePicker.get(), &StylePicker::storeRequested, this, &MainWindow::storeUserSettings);
    connect(m_stylePicker.get(), &StylePicker::exitRequested, this, &MainWindow::exitRequested);
    connect(m_wifiSection.get(), &WifiSection::storeRequested, this, &MainWindow::storeUserSettings);

    connect(m_ui->TabControl1, &QTabWidget::currentChanged, this, [this] { m_services.poll().setEnabled(true); });
    connect(m_ui->Button1, &QPushButton::clicked, this, &MainWindow::networksRequested);
    connect(m_ui->Button2, &QPushButton::clicked, this, &MainWindow::updateRequested);
    connect(m_ui->RadioServer1, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        storeUserSettings();
        m_services.reconnectUnlessOnConfigNetwork(this);
    });
    connect(&services.poll(), &PollCycle::polled, m_liveView.get(), [this](const PollResult& result) {
        if (m_session.isLoginOk) // not a poll that ended after logging out
            m_liveView->showPollResult(result);
    });

    m_historyTab = new HistoryTab(services.history(), m_ui->TabControl1);
    m_ui->TabControl1->addTab(m_historyTab, QString());
    connect(m_ui->ButtonLogout, &QPushButton::clicked, this, &MainWindow::logOut);
    // The filter's trend changes slowly: a new estimate every ten minutes is plenty.
    m_forecastTimer.setInterval(10 * 60 * 1000);
    connect(&m_forecastTimer, &QTimer::timeout, this, &MainWindow::showFilterForecast);
    // New filters: the old ones' trend says nothing of them; the estimate starts again.
    connect(&services.saver(), &ParameterSaver::filterResetFinished, this, [this](FilterResetOutcome outcome) {
        if (outcome != FilterResetOutcome::Stored && outcome != FilterResetOutcome::TakenByUnit)
            return;
        m_filterResetUtc = QDateTime::currentDateTimeUtc();
        m_ui->LabelFilterForecast->setToolTip(QString());
        showFilterForecast();
    });
    retranslate();
    // What the device link says goes to the status line, in the language of the moment.
    connect(&services.device(), &DeviceLink::status, this,
            [this](const QString& pl, const QString& en) { m_status->show(Bilingual{pl, en}); });
}

MainWindow::~MainWindow() = default;

void MainWindow::setStatus(const QString& text)
{
    m_status->show(text);
}

void MainWindow::showFirmwareLabel()
{
    m_ui->LabelFirmware->setText(m_session.firmwareLabel);
}

void MainWindow::addSettingsGroup(QWidget* group)
{
    // The cast gives null for a layout of another kind; the group is then guarded below but not
    // placed.
    if (auto* layout = qobject_cast<QBoxLayout*>(m_ui->ScrollBoxContents->layout()))
        layout->addWidget(group);
    WheelGuard::protect(group); // scrolling the settings past it changes nothing in it either
}

QStringList MainWindow::modeNames() const
{
    // Names stand in the list's order, so a name's position is the index that currentMode returns
    // and chooseMode takes.
    QStringList names;
    for (int i = 0; i < m_ui->ComboRekuMode->count(); ++i)
        names << m_ui->ComboRekuMode->itemText(i);
    return names;
}

int MainWindow::currentMode() const
{
    // -1 when no mode is selected, as after logging out with no change pending.
    return m_ui->ComboRekuMode->currentIndex();
}

void MainWindow::chooseMode(int index)
{
    // Without a logged-in account the request is dropped, with no message.
    if (m_session.isLoginOk)
        m_modeAndOutputs->chooseMode(index);
}

void MainWindow::showWifiConfiguration()
{
    // Comes first because it may open the session, which selects the first tab and writes its own
    // status; the tab and the instruction below would otherwise be overwritten.
    show();
    raise();
    activateWindow();
    m_ui->TabControl1->setCurrentWidget(m_ui->TabItem2);
    m_ui->EditSSID->setFocus(Qt::OtherFocusReason);
    m_status->show(Bilingual{QStringLiteral("Uruchom centralę w trybie konfiguracji, połącz komputer z siecią Vantorel_Config, "
                                            "sprawdź nazwę i hasło sieci domowej i naciśnij „Konfiguruj”."),
                             QStringLiteral("Put the unit in configuration mode, connect this computer to the Vantorel_Config "
                                            "network, check the home network's name and password and press “Configure”.")});
}

void MainWindow::retranslate()
{
    m_status->retranslate();
    m_liveView->retranslate();
    m_ui->TabControl1->setTabText(m_ui->TabControl1->indexOf(m_historyTab), tr("Historia"));
    m_ui->TabControl1->tabBar()->setAccessibleName(tr("Strony okna"));
    // Qt names the tab bar's scroll buttons once, in the language of that moment.
    for (QToolButton* scroll : m_ui->TabControl1->tabBar()->findChildren<QToolButton*>())
        scroll->setAccessibleName(scroll->arrowType() == Qt::LeftArrow ? QTabBar::tr("Scroll Left") : QTabBar::tr("Scroll Right"));
    m_ui->LabelTryb1->setText(m_ui->ComboRekuMode->currentText()); // the mode's name, as its list now says it
    if (m_sessionOpen)
        showFilterForecast();
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void MainWindow::showFilterForecast()
{
    if (!m_session.isLoginOk) {
        m_ui->LabelFilterForecast->clear();
        return;
    }
    m_services.history().forecastFilter(QDateTime::currentDateTimeUtc(), m_filterResetUtc, this, [this](const FilterForecast::Estimate& e) {
        if (!m_session.isLoginOk)
            return;
        switch (e.kind) {
        case FilterForecast::Estimate::Kind::NotEnoughData:
            m_ui->LabelFilterForecast->setText(tr("(za mało danych)"));
            break;
        case FilterForecast::Estimate::Kind::NotDeclining:
            m_ui->LabelFilterForecast->setText(tr("(bez zużycia)"));
            break;
        case FilterForecast::Estimate::Kind::Date:
            m_ui->LabelFilterForecast->setText(tr("(dni do wymiany: około %n)", nullptr, e.daysLeft));
            m_ui->LabelFilterForecast->setToolTip(InterfaceLanguage::locale().toString(e.emptyUtc.toLocalTime().date(), QLocale::LongFormat));
            break;
        }
    });
}

void MainWindow::logOut()
{
    if (m_loggingOut)
        return; // asked again (the tray) while a save finishes
    m_loggingOut = true;
    ParameterSaver& saver = m_services.saver();
    if (saver.savesInFlight() == 0) {
        finishLogOut();
        return;
    }
    // A save under way is given a moment to end (stored and taken, or failed), so what the user
    // chose is said here; a server that does not answer does not keep the user waiting: its
    // outcome comes in a box of its own.
    m_status->show(Bilingual{QStringLiteral("Kończę zapisywanie ustawień, potem wylogowanie…"),
                             QStringLiteral("Finishing the save of the settings, then logging out…")});
    m_ui->ButtonLogout->setEnabled(false);
    auto once = std::make_shared<QMetaObject::Connection>();
    auto finish = [this, once] {
        if (!m_loggingOut)
            return;
        disconnect(*once);
        finishLogOut();
    };
    *once = connect(&saver, &ParameterSaver::saveFinished, this, [this, finish] {
        if (m_services.saver().savesInFlight() == 0)
            finish();
    });
    QTimer::singleShot(logOutWaitMs, this, finish);
}

void MainWindow::sayLateSaveOutcomes(const QString& login)
{
    auto said = std::make_shared<QMetaObject::Connection>();
    *said = connect(&m_services.saver(), &ParameterSaver::saveFinished, this, [this, login, said](int, SaveOutcome outcome) {
        if (m_services.saver().savesInFlight() == 0)
            disconnect(*said);
        if (outcome == SaveOutcome::Replaced)
            return;
        const Bilingual text = outcome == SaveOutcome::Matched
                                   ? Bilingual{QStringLiteral("Ustawienia konta %1 zapisane po wylogowaniu: centrala je odbierze."),
                                               QStringLiteral("The settings of %1 were stored after logging out: the unit will take them.")}
                               : outcome == SaveOutcome::TimedOut
                                   ? Bilingual{QStringLiteral("Nie wiadomo, czy ustawienia konta %1 zostały zapisane: serwer nie odpowiedział. "
                                                              "Sprawdź je po zalogowaniu."),
                                               QStringLiteral("It is not known whether the settings of %1 were stored: the server did not "
                                                              "answer. Check them after logging in.")}
                                   : Bilingual{QStringLiteral("Ustawienia konta %1 nie zostały zapisane. Zaloguj się i zapisz je ponownie."),
                                               QStringLiteral("The settings of %1 were not stored. Log in and save them again.")};
        MessageBox::notify(nullptr, QString(text.in(m_session.language)).arg(login), {});
    });
}

void MainWindow::finishLogOut()
{
    const QString login = m_session.login;
    m_loggingOut = false;
    if (m_services.saver().savesInFlight() > 0)
        sayLateSaveOutcomes(login);
    m_services.saver().stopFollowingTheUnit();
    m_sessionOpen = false;
    m_ui->ButtonLogout->setEnabled(true);
    m_services.poll().setEnabled(false);
    m_forecastTimer.stop();
    m_session.isLoginOk = false;
    m_session.login.clear();
    m_filterResetUtc = QDateTime();
    m_services.database().signOut(); // an own identity is the account's alone
    m_services.forgetSession();
    m_services.history().openAccount(QString());
    m_settingsTab->forgetAccount(); // first: the user-change mark goes, so clearing the switches sends nothing
    m_liveView->forgetAccount();
    m_ui->LabelFilterForecast->clear();
    setStatus(QString());
    hide();
    emit loggedOut(login);
}

void MainWindow::prepareFirstShow()
{
    // What the first showing would otherwise do in one long turn of the event loop, right after
    // the login: the style sheet over every control, and the controls' polish.
    m_stylePicker->applySavedStyleEarly();
    // Shown once where nobody sees it: the native window made, every control laid out.
    m_preparing = true;
    setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    m_preparing = false;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_preparing)
        return;
    // Shown again from the tray, the session is still open: nothing to read again.
    if (!event->spontaneous() && !m_sessionOpen)
        openSession();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The owner asked for the program to stay in the tray: polls and alerts go on.
    if (AlertSettingsBox::closesToTray(m_settings) && QSystemTrayIcon::isSystemTrayAvailable()) {
        // Only hidden, with m_sessionOpen still true, so showing it again continues the same
        // session. Without a system tray the window closes normally, as there would be no icon to
        // bring it back.
        event->ignore();
        hide();
        return;
    }
    m_services.poll().setEnabled(false);
    QWidget::closeEvent(event);
    // Asked for outright, so the program's end does not depend on whether other windows are open.
    QApplication::quit();
}

void MainWindow::openSession()
{
    m_sessionOpen = true;
    // Without an account the button leads to the login window: it says so.
    InterfaceLanguage::setText(m_ui->ButtonLogout, m_session.isLoginOk ? Bilingual{QStringLiteral("Wyloguj"), QStringLiteral("Log out")}
                                                                       : Bilingual{QStringLiteral("Zaloguj"), QStringLiteral("Log in")});
    Accessibility::refreshMnemonics(this);
    setWindowTitle(QStringLiteral("Vantorel 2025 rev.") + SessionState::softwareVersion);
    m_wifiSection->loadStored();
    m_ui->ComboLang->setCurrentIndex(m_settings.number(Settings::Key::Language));
    showStoredServerProfile(); // showing the stored choice is no new choice: no reconnect for it
    m_stylePicker->selectSavedStyle();

    m_ui->TabControl1->setCurrentWidget(m_ui->TabItem1);
    m_services.reconnectUnlessOnConfigNetwork(this);

    PollCycle& poll = m_services.poll();
    if (m_session.isLoginOk) {
        poll.pollNow(); // the live values first: the settings' read can wait behind them
        m_settingsTab->loadReportedSettings();
        m_liveView->showConnecting(); // "connected" once the first report is read and recent
        poll.setEnabled(true);
        m_services.history().openAccount(m_session.login);
        if (m_historyTab->isVisible())
            m_historyTab->refresh(); // shown before the account was open, it read nothing; hidden, it reads when shown
        showFilterForecast();
        m_forecastTimer.start();
    } else {
        poll.setEnabled(false);
        m_status->show(Bilingual{QStringLiteral("Nie zalogowano: działają tylko funkcje lokalne."),
                                 QStringLiteral("Not logged in: only the local functions work.")});
    }
    m_ui->SwitchBypass->setEnabled(!m_ui->CheckBoxAutoBypass->isChecked());
    emit opened();
}

void MainWindow::storeUserSettings()
{
    // Stores these choices together, whichever control asked for it. The interface language is not
    // among them: its list's handler stores it at once.
    m_wifiSection->store();
    m_settings.set(Settings::Key::Language, m_ui->ComboLang->currentIndex());
    m_session.serverNrFromRegistry = m_ui->RadioServer1->isChecked() ? 0 : 1;
    m_settings.set(Settings::Key::ServerNr, m_session.serverNrFromRegistry);
    m_settings.set(Settings::Key::EStyle, m_ui->ComboStyles->currentIndex());
    m_settings.set(Settings::Key::EStyleName, m_ui->ComboStyles->currentText());
    m_settings.store().sync();
}

void MainWindow::showStoredServerProfile()
{
    m_session.serverNrFromRegistry = m_settings.number(Settings::Key::ServerNr);
    for (QRadioButton* radio : {m_ui->RadioServer1, m_ui->RadioServer2}) {
        const QSignalBlocker block(radio);
        // A stored 0 checks RadioServer1 and unchecks RadioServer2; any other number does the
        // reverse. Signals are blocked because RadioServer1's handler would take the restored
        // choice for a new one, store the settings and reconnect.
        radio->setChecked((m_session.serverNrFromRegistry != 0) == (radio == m_ui->RadioServer2));
    }
}
