/*
 * Shows the unit's live state, edits its settings and sends them to the database, and passes
 * router details to the device. FormShow connects the poll and the saver; a poll result then
 * travels through showPollResult to the labels and switches. User edits end in
 * Send_MYSQL_ParametersAndCommand, which reads the widgets, encodes one record and gives it to the
 * saver, whose saveFinished signal unlocks the controls. Poll results and user clicks fire the
 * same toggled handlers, so session.toJa tells them apart: it is set by eventFilter just before a
 * user's toggle and cleared once that change is handled. Database, device and Wi-Fi work is
 * posted, and its result comes back in a callback bound to this window.
 */
#include "ui/TForm1.h"
#include "ui_TForm1.h"

#include "app/PollCycle.h"
#include "app/SecretStore.h"
#include "app/Settings.h"
#include "app/Styles.h"
#include "cloud/DatabaseLink.h"
#include "cloud/LastReport.h"
#include "cloud/LiveData.h"
#include "device/DeviceLink.h"
#include "device/Exchanges.h"
#include "device/Provisioning.h"
#include "device/WifiSsid.h"
#include "ui/MessageBox.h"
#include "ui/SignalPictures.h"
#include "ui/TDM.h"
#include "ui/TFormLogin.h"
#include "ui/TFormNetworks.h"
#include "ui/TFormRegistering.h"
#include "ui/TFormUpdate.h"
#include "ui/VantorelApp.h"
#include "unit/Limits.h"
#include "unit/ParamRecord.h"
#include "unit/ParameterSaver.h"
#include "unit/Schedule.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// Replaces the widget's whole style sheet, so colour, border and radius have to be given together
// on each call.
void setFill(QWidget* w, const QString& color, int radius = 0)
{
    w->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080; border-radius: %2px;")
                         .arg(color)
                         .arg(radius));
}

// A state that comes from the unit runs the change handlers too; they send nothing because the
// user-change mark (TO_JA) is clear.
void setChecked(QAbstractButton* b, bool on)
{
    b->setChecked(on);
}

// The Polish text comes first and the English second; in() picks one when the message is shown, so
// a language switch needs no rebuild.
const Bilingual savingText{QStringLiteral("Prosze Czekac. Zapisywanie Parametrow...."),
                           QStringLiteral("Please Wait Saving Parameters....")};
const Bilingual doneText{QStringLiteral("Wykonano."), QStringLiteral("Done.")};
const Bilingual failedText{QStringLiteral("Błąd podczas wysyłania."), QStringLiteral("Error during send.")};

} // namespace

TForm1::TForm1(AppContext& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_ui(std::make_unique<Ui::TForm1>())
{
    m_ui->setupUi(this);

    m_app.session.toJa = false;
    m_app.session.firstStyleChanged = false;
    m_ui->Buttonwifitype->hide();
    m_ui->Label90->hide();
    m_ui->EditBacklight->hide();
    m_ui->ComboLang->hide();
    m_app.session.wifiFirmwareVersion = QStringLiteral("0.0.0");
    m_app.session.firmwareData1Ver = 0;
    m_ui->LabelSoftware->setText(QStringLiteral("Software ver: ") + SessionState::softwareVersion);
    m_ui->LabelFirmware->setText(QStringLiteral("Firmware ver: 0.00"));
    // Must run before ComboStyles is connected below. Filling an empty combo selects its first
    // item, and with the connection in place that would call ComboStylesChange, write the settings
    // and use up the start-up change.
    fillStyleList();

    setConnected(false);
    m_ui->GroupBoxConnected->setTitle(QStringLiteral("Not Connected"));
    for (QWidget* c : {m_ui->Circle1, m_ui->Circle2, m_ui->Circle3, m_ui->Circle4})
        setFill(c, QStringLiteral("white"), 8);

    connect(m_ui->TabControl1, &QTabWidget::currentChanged, this, [this] { m_app.dm->Timer1().setEnabled(true); });
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { m_app.networks->show(); });
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] { m_app.update->show(); });
    connect(m_ui->Button13, &QPushButton::clicked, this, &TForm1::Button13Click);
    connect(m_ui->Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(m_ui->ComboStyles, &QComboBox::currentIndexChanged, this, &TForm1::ComboStylesChange);
    // toggled fires for both directions. Acting on the checked one alone means that a move from
    // server 2 to server 1 stores the choice and reconfigures the database once, while a move away
    // from server 1 does nothing here.
    connect(m_ui->RadioServer1, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        WriteRegisters();
        check_server_nr();
    });
    setupSettingsTab();
}

// Defined here because the header has just a forward declaration of Ui::TForm1, and unique_ptr
// needs the complete type to delete it.
TForm1::~TForm1() = default;

// Reads ComboBoxLanguage on each call, so a switch takes effect with the next message. ComboLang,
// the one WriteRegisters stores, plays no part here.
Language TForm1::language() const
{
    return languageFromIndex(m_ui->ComboBoxLanguage->currentIndex());
}

void TForm1::setStatus(const QString& text)
{
    m_ui->Info_Label->setText(text);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps a restore from reloading the fields and dropping unsaved
    // edits.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The data module may not exist when the window closes, hence the test. Quitting explicitly
    // ends the program even if another of its windows is still open.
    if (m_app.dm)
        m_app.dm->Timer1().setEnabled(false);
    QWidget::closeEvent(event);
    QApplication::quit();
}

// Runs on each show() from the program, so it has to bear repetition. The stored values go into
// the edits before the radio button and the style list are set, because changing either of those
// can call WriteRegisters, which writes the edits straight back to the settings.
void TForm1::FormShow()
{
    setWindowTitle(QStringLiteral("Vantorel 2025 rev.") + SessionState::softwareVersion);

    Settings& settings = *m_app.settings;
    m_app.registering->setLogin(settings.text(Settings::Key::RLogin));
    m_app.registering->setEmail(settings.text(Settings::Key::Remail));
    m_ui->EditSSID->setText(settings.text(Settings::Key::RouterSsid));
    // A placeholder until the secret store answers; if it has no entry, this default stays in the
    // edit.
    m_ui->EditPassword->setText(Settings::defaultValue(Settings::Secret::RouterPassword));
    m_ui->EditRouterIP->setText(settings.text(Settings::Key::RouterIp));
    m_ui->ComboLang->setCurrentIndex(settings.number(Settings::Key::Language));
    m_app.session.serverNrFromRegistry = settings.number(Settings::Key::ServerNr);
    m_app.secrets->read(Settings::name(Settings::Secret::RPassword), this, [this](std::optional<QString> pw) {
        if (pw)
            m_app.registering->setPassword(*pw);
    });
    // Lowered before the read starts. Setting the radio button or the style further down can reach
    // WriteRegisters before the answer is in, and this flag makes it skip the password. It is
    // raised even when nothing was found, so that a newly typed password can then be stored.
    m_routerPasswordLoaded = false;
    m_app.secrets->read(Settings::name(Settings::Secret::RouterPassword), this, [this](std::optional<QString> pw) {
        if (pw)
            m_ui->EditPassword->setText(*pw);
        m_routerPasswordLoaded = true;
    });
    (m_app.session.serverNrFromRegistry != 0 ? m_ui->RadioServer2 : m_ui->RadioServer1)->setChecked(true);
    // The saved style; when it differs from the selected one, this is the start-up change.
    m_ui->ComboStyles->setCurrentIndex(m_app.login->styleIndex());

    m_ui->TabControl1->setCurrentWidget(m_ui->TabItem1);
    check_server_nr();

    m_app.login->hide();
    m_app.mainShown = true;

    PollCycle& poll = m_app.dm->Timer1();
    // FormShow can run more than once, and a second plain connection would handle each signal
    // twice. Qt::UniqueConnection works with member function pointers but not with lambdas, so
    // keep these as named slots.
    connect(&poll, &PollCycle::polled, this, &TForm1::showPollResult, Qt::UniqueConnection);
    ParameterSaver& saver = m_app.dm->saver();
    connect(&saver, &ParameterSaver::storing, this, &TForm1::saveStarted, Qt::UniqueConnection);
    connect(&saver, &ParameterSaver::saveFinished, this, &TForm1::saveFinished, Qt::UniqueConnection);
    connect(&saver, &ParameterSaver::filterResetFinished, this, &TForm1::filterResetFinished, Qt::UniqueConnection);
    // With a login, the stored settings are requested and one poll is made at once, so the window
    // does not wait for the first timer tick. Without a login there is no record to ask for and
    // the timer stays off.
    if (m_app.session.isLoginOk) {
        Get_MYSQL_Parameters();
        poll.pollNow();
        setStatus(Bilingual{QStringLiteral("Vantorel Polaczono"), QStringLiteral("Vantorel Connected")}.in(language()));
        poll.setEnabled(true);
    } else {
        poll.setEnabled(false);
    }
    // The manual bypass switch is usable while the automatic bypass is off;
    // CheckBoxAutoBypassChange applies the same rule when the user toggles the box.
    m_ui->SwitchBypass->setEnabled(!m_ui->CheckBoxAutoBypass->isChecked());
}

// The network name is looked up on another thread, so the reconfiguration happens after the caller
// has returned. Code that follows a call to this method can't count on the new connection yet.
void TForm1::check_server_nr()
{
    // The configuration network has no way to the cloud: leave the connection alone there.
    m_app.dm->currentSsid(this, [this](const QString& ssid) {
        if (ssid == WifiSsid::configNetwork)
            return;
        m_app.session.serverNrFromRegistry = 0;
        m_app.dm->db().reconfigure(m_app.config.database);
    });
}

// Copies the present contents of the controls, so it must not run before they have been filled.
// Both the button handlers and changes made by FormShow lead here.
void TForm1::WriteRegisters()
{
    Settings& settings = *m_app.settings;
    settings.set(Settings::Key::RouterSsid, m_ui->EditSSID->text());
    // Until the keychain has answered, the edit holds only the default: do not store that over
    // the real password.
    if (m_routerPasswordLoaded)
        m_app.secrets->write(Settings::name(Settings::Secret::RouterPassword), m_ui->EditPassword->text());
    settings.set(Settings::Key::RouterIp, m_ui->EditRouterIP->text());
    settings.set(Settings::Key::Language, m_ui->ComboLang->currentIndex());
    // Server 1 is stored as 0 and server 2 as 1. FormShow reads it back more loosely: a nonzero
    // number selects server 2.
    m_app.session.serverNrFromRegistry = m_ui->RadioServer1->isChecked() ? 0 : 1;
    settings.set(Settings::Key::ServerNr, m_app.session.serverNrFromRegistry);
    settings.set(Settings::Key::EStyle, m_ui->ComboStyles->currentIndex());
    settings.set(Settings::Key::EStyleName, m_ui->ComboStyles->currentText());
    // sync() writes the values out now. ComboStylesChange goes on to hand exitProcess to a
    // message, and a pending write could be lost when the process ends.
    settings.store().sync();
}

void TForm1::setWifiNetwork(const QString& ssid, bool open)
{
    m_ui->EditSSID->setText(ssid);
    // An open network needs no password, so an old one is removed. For a secured network the edit
    // keeps what it holds, for the user to check or replace.
    if (open)
        m_ui->EditPassword->clear();
}

// Sends the router details in stages: field check, network check, address parsing, then the
// exchange with the device. The button is disabled once the field check has passed, and every
// later way out enables it again; a new early return must do the same or the button stays dead
// until restart.
void TForm1::Button7Click()
{
    // The fields are copied here and the copy goes through both callbacks, so typing during the
    // wait can't change what is sent.
    const Provisioning::Input in{m_ui->EditSSID->text(), m_ui->EditPassword->text(), m_ui->EditRouterIP->text(),
                                 m_ui->EditGateway->text(), m_ui->RadioDynamicIP->isChecked()};
    if (const auto problem = Provisioning::checkFields(in)) {
        MessageBox::information(this, problem->in(language()));
        return;
    }
    setStatus(Bilingual{QStringLiteral("Wysyłanie Konfiguracji - Proszę Czekać...."),
                        QStringLiteral("Sending Configuration - Please Wait....")}
                  .in(language()));
    WriteRegisters();
    m_ui->Button7->setEnabled(false);
    m_app.dm->currentSsid(this, [this, in](const QString& ssid) {
        // The device is reachable for configuration on its own network, so a host on another
        // network is told to switch and nothing is sent. The settings were stored before this test
        // and survive the failed attempt.
        if (ssid != WifiSsid::configNetwork) {
            MessageBox::information(this, Bilingual{QStringLiteral("Brak polaczenia z urzadzeniem , uruchom centrale w trybie "
                                                                   "konfiguracji i polacz z siecia Vantorel_Config.."),
                                                    QStringLiteral("No connection to the device. Connect device in configuration "
                                                                   "mode, connect to the Vantorel_Config network.")}
                                              .in(language()));
            setStatus(Bilingual{QStringLiteral("Brak polaczenia z urzadzeniem."), QStringLiteral("No connection to the device..")}
                          .in(language()));
            m_ui->Button7->setEnabled(true);
            return;
        }
        // Both addresses are checked before anything goes out.
        const auto ip = Provisioning::parseAddress(in.routerIp);
        const auto gateway = Provisioning::parseAddress(in.gateway);
        // A parsed result holds either an address or an error text. The first error found is shown
        // and ends the attempt, so with two bad addresses the user sees the router's first. Past
        // this loop both hold addresses, which the std::get<0> calls below depend on, since they
        // throw otherwise.
        for (const auto* parsed : {&ip, &gateway}) {
            if (const QString* error = std::get_if<QString>(parsed)) {
                MessageBox::information(this, *error);
                m_ui->Button7->setEnabled(true);
                return;
            }
        }
        const QByteArray frame = Provisioning::buildFrame(in, std::get<0>(ip), std::get<0>(gateway));
        // The first function does the exchange and captures just the finished frame, no widgets.
        // The second receives the result and updates the window.
        m_app.dm->Host_TCPClient().post(
            this, [frame](DeviceClient& c, const DeviceStatus& status) { return Exchanges::provision(c, frame, status); },
            [this, ssid = in.ssid](Exchanges::Provision result) {
                // Recorded on failure too: connected and accepted() are separate answers, and the
                // message below depends on the second.
                m_app.session.wifiConnected = result.connected;
                if (result.accepted()) {
                    WriteRegisters();
                    setStatus(Bilingual{QStringLiteral("Konfiguracja Wi-Fi OK  "), QStringLiteral("Configured OK to Wi-Fi Network  ")}
                                  .in(language())
                              + ssid);
                    MessageBox::information(this, Bilingual{QStringLiteral("Konfiguracja Wi-Fi OK  ") + ssid
                                                                + QStringLiteral("  Prosze uruchomic ponownie urzadzenie !!!"),
                                                            QStringLiteral("Configured OK to Wi-Fi Network  ") + ssid
                                                                + QStringLiteral("  Please Restart Device !!!")}
                                                      .in(language()));
                } else {
                    const QString failed = Bilingual{QStringLiteral("Konfiguracja Wi-Fi Nieudana !!!!"),
                                                     QStringLiteral("Router Wi-Fi Configuration Failed !!!!")}
                                               .in(language());
                    setStatus(failed);
                    MessageBox::information(this, failed);
                }
                m_ui->Button7->setEnabled(true);
            });
    });
}

// Three cases follow the built-in names. Without a style folder the list ends there; a folder
// holding style files adds their names; an empty folder adds and selects "Default" and clears the
// style sheet.
void TForm1::fillStyleList()
{
    m_ui->ComboStyles->addItems(Styles::builtIn);
    const Styles::Listing listing = Styles::list(m_app.stylesDir);
    if (!listing.folderExists)
        return;
    if (!listing.anyFiles) {
        // No style files at all: the platform's own look.
        const QSignalBlocker block(m_ui->ComboStyles);
        m_ui->ComboStyles->addItem(QStringLiteral("Default"));
        // The new item is the last one: with three built-in names, count() is 4 and index 3 is
        // selected. The blocker keeps that selection from being reported as a style change.
        m_ui->ComboStyles->setCurrentIndex(m_ui->ComboStyles->count() - 1);
        setStyleSheet(QString());
        return;
    }
    m_ui->ComboStyles->addItems(listing.extra);
}

// Applies and stores the style for each change, but ends the program just for those after the
// first. The first one is taken as FormShow restoring the saved style, so firstStyleChanged must
// stay false until then.
void TForm1::ComboStylesChange()
{
    m_app.applyStyle(this, m_ui->ComboStyles->currentText());
    WriteRegisters();
    if (!m_app.session.firstStyleChanged) {
        m_app.session.firstStyleChanged = true; // the change made at start-up
        return;
    }
    MessageBox::notify(this,
                       language() != Language::Polish
                           ? QStringLiteral("After changing the style, the application will close. Please restart the application.")
                           : QStringLiteral("Po zmianie stylu nastąpi zamknięcie aplikacji. Uruchom aplikację ponownie."),
                       [exit = m_app.exitProcess] { exit(); });
}

// The record and its time are judged apart. A record that can't be decoded still leaves the
// connection light and the time label up to date, and a missing time does not hold back the
// values.
void TForm1::showPollResult(const PollResult& result)
{
    Get_MYSQL_ASCI_Data(result.record);
    Check_Last_Time(result.reportUtc);
}

void TForm1::Get_MYSQL_ASCI_Data(const QString& record)
{
    // A status other than Ok or Invalid changes nothing, not even the status line.
    const LiveDecode decoded = LiveRecord::decode(record);
    if (decoded.status == LiveDecode::Status::Ok)
        showLiveData(decoded.data);
    else if (decoded.status == LiveDecode::Status::Invalid)
        setStatus(QStringLiteral("Live data not shown: ") + decoded.error); // the screen keeps the last good state
}

void TForm1::Check_Last_Time(const std::optional<QDateTime>& reportUtc)
{
    if (!reportUtc)
        return; // no row, no time or no database: the indicator keeps its state
    // Both times are in UTC and the present one comes from m_app.clock, so the test does not
    // depend on the time zone. The label is written for old reports too, so that a red light comes
    // with the time of the last data.
    setConnected(LastReport::isRecent(*reportUtc, m_app.clock->nowUtc()));
    const QString prefix = language() == Language::English ? QStringLiteral("Last Data: ") : QStringLiteral("Ostatnie Dane: ");
    m_ui->LabelTime->setText(prefix + LastReport::displayText(*reportUtc));
}

// Writes one decoded record to the widgets. The optional parts are skipped when absent, and their
// labels, switches and session values then keep what an earlier record gave them.
void TForm1::showLiveData(const LiveData& d)
{
    m_ui->LabelCzerpnia->setText(LiveRecord::airTemperatureText(d.t1));
    m_ui->LabelWyrzut->setText(LiveRecord::airTemperatureText(d.t2));
    m_ui->LabelNawiew->setText(LiveRecord::airTemperatureText(d.t3));
    m_ui->LabelWywiew->setText(LiveRecord::airTemperatureText(d.t4));
    m_ui->LabelProcentOdzysk->setText(QString::number(d.recoveryPercent) + u'%');
    m_ui->LabelAirIN->setText(QString::number(d.fanInPercent) + u'%');
    m_ui->LabelAirOUT->setText(QString::number(d.fanOutPercent) + u'%');
    // setCurrentIndex emits currentIndexChanged but not activated. ComboRekuModeChange therefore
    // updates its label, while the activated handler, which would queue a save, is not reached.
    m_ui->ComboRekuMode->setCurrentIndex(d.modeIndex());

    if (d.io) {
        const LiveIo& io = *d.io;
        QLabel* circles[] = {m_ui->Circle1, m_ui->Circle2, m_ui->Circle3, m_ui->Circle4};
        for (size_t i = 0; i < 4; ++i)
            setFill(circles[i], io.inputs[i] ? QStringLiteral("red") : QStringLiteral("white"), 8);
        setChecked(m_ui->SwitchBypass, io.bypass);
        setChecked(m_ui->SwitchOZON, io.ozone);
        setChecked(m_ui->SwitchREL1, io.relay1);
        setChecked(m_ui->SwitchREL2, io.relay2);
        setChecked(m_ui->SwitchSSR1, io.ssr1);
        setChecked(m_ui->SwitchSSR2, io.ssr2);
        setChecked(m_ui->CheckBoxAutoBypass, io.autoBypass);
        // Optional within the input and output part itself: without it the last known filter
        // figure stays on screen.
        if (io.filterPercent)
            m_ui->LabelFilters->setText(QString::number(*io.filterPercent) + QStringLiteral(" %"));
        const QString pressure = QString::number(io.pressureHpa) + QStringLiteral(" hPa");
        m_ui->LabelRPressure->setText(pressure);
        m_ui->LabelPressure->setText(pressure);
        const QString room = LiveRecord::roomTemperatureText(io.roomTempWhole);
        m_ui->LabelRTemp->setText(room);
        m_ui->LabelTemperature->setText(room);
        const QString humidity = QString::number(io.humidityPercent) + QStringLiteral(" %");
        m_ui->LabelRHumidity->setText(humidity);
        m_ui->LabelHumidity->setText(humidity);
        m_ui->LabelFirmware->setText(LiveRecord::firmwareText(io.firmwareCode));
        // The same code is kept as a number in the session, next to the text form shown in the
        // label, so that other code need not parse the label.
        m_app.session.firmwareData1Ver = LiveRecord::firmwareNumber(io.firmwareCode);
    }
    if (d.wifiModuleVersion)
        m_app.session.wifiFirmwareVersion = *d.wifiModuleVersion;
    if (d.rssi)
        DisplaySignalStrength(*d.rssi);
}

void TForm1::DisplaySignalStrength(int rssi)
{
    // One conversion yields both the picture and the percentage, so the icon and the label can't
    // disagree.
    const LiveRecord::Signal s = LiveRecord::signalStrength(rssi);
    m_ui->ImageSignal1->clear();
    m_ui->ImageSignal1->setPixmap(SignalPictures::picture(s.picture));
    // The index is kept as a property because it can't be read back from the pixmap.
    m_ui->ImageSignal1->setProperty("pictureIndex", s.picture);
    m_ui->LabelRSSI1->setText(QString::number(s.percent) + u'%');
}

// Sets the light, the property and the title together so that they agree. The title is worked out
// at the time of the call, so after a language switch it changes with the next report.
void TForm1::setConnected(bool connected)
{
    setFill(m_ui->RectCon, connected ? QStringLiteral("#7CFC00") : QStringLiteral("#FF0000"));
    m_ui->RectCon->setProperty("connected", connected);
    const bool polish = language() == Language::Polish;
    m_ui->GroupBoxConnected->setTitle(connected ? (polish ? QStringLiteral(" Połaczono") : QStringLiteral(" Connected"))
                                                : (polish ? QStringLiteral("Nie Połaczono") : QStringLiteral("Not Connected")));
}

// The SSID edit's mode decides for all four edits. If it is masked they all become readable and
// the button offers "Ukryj"; otherwise they are all masked and it offers "Pokaz". Edits that
// started in different modes are thus in step after one click.
void TForm1::Button13Click()
{
    const bool masked = m_ui->EditSSID->echoMode() != QLineEdit::Normal;
    const auto mode = masked ? QLineEdit::Normal : QLineEdit::Password;
    for (QLineEdit* e : {m_ui->EditSSID, m_ui->EditPassword, m_ui->EditRouterIP, m_ui->EditGateway})
        e->setEchoMode(mode);
    m_ui->Button13->setText(masked ? QStringLiteral("Ukryj") : QStringLiteral("Pokaz"));
}

// Finds a form widget by object name and type. Callers use the result without a null test, and the
// assertion is compiled out of release builds, so a name in the field tables must match the form
// exactly.
template <typename T>
T* TForm1::control(const QString& name) const
{
    T* w = findChild<T*>(name);
    Q_ASSERT_X(w, "TForm1::control", qPrintable(name));
    return w;
}

void TForm1::setupSettingsTab()
{
    using namespace UnitSettingsFields;
    // Each numeric edit keeps its range when it loses the focus.
    for (QLineEdit* e : m_ui->TabItem2->findChildren<QLineEdit*>()) {
        // The range is looked up by object name, and an edit without one is left alone.
        // editingFinished comes on Enter or loss of focus, so a half-typed number is not corrected
        // under the user's hands.
        if (const auto range = Limits::rangeFor(e->objectName()))
            connect(e, &QLineEdit::editingFinished, this, [e, r = *range] { e->setText(Limits::checked(e->text(), r)); });
    }
    for (const Dependents& d : dependents())
        connect(control<QCheckBox>(QString::fromLatin1(d.checkBox)), &QCheckBox::toggled, this, &TForm1::updateDependents);
    // toggled has not fired yet at this point, so the first enabled states are set by hand.
    updateDependents();

    connect(m_ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(m_ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);

    connect(m_ui->ComboRekuMode, &PopupComboBox::popupOpened, this, &TForm1::ComboRekuModePopup);
    connect(m_ui->ComboRekuMode, &PopupComboBox::popupClosed, this, [this] {
        // Only a list that was open closes (the style may hide an already hidden list again).
        if (m_modePopupOpen)
            ComboRekuModeClosePopup();
    });
    connect(m_ui->ComboRekuMode, &QComboBox::currentIndexChanged, this, &TForm1::ComboRekuModeChange);
    // A change made with the keyboard or the wheel, without opening the list, is sent as well.
    connect(m_ui->ComboRekuMode, &QComboBox::activated, this, [this] {
        // Picking from the list also emits activated. By then popupClosed has set
        // m_modeSaveQueued, so this test fails and the pick is sent once. With the wheel both
        // flags are false and the save is queued from here.
        if (!m_modePopupOpen && !m_modeSaveQueued)
            ComboRekuModeClosePopup();
    });

    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_ui->SwitchBypass, m_ui->SwitchREL1, m_ui->SwitchREL2,
                                                                      m_ui->SwitchSSR1, m_ui->SwitchSSR2, m_ui->CheckBoxAutoBypass})
        b->installEventFilter(this);
    connect(m_ui->SwitchBypass, &QAbstractButton::toggled, this, &TForm1::SwitchBypassSwitch);
    for (QAbstractButton* b : {m_ui->SwitchREL1, m_ui->SwitchREL2, m_ui->SwitchSSR1, m_ui->SwitchSSR2})
        connect(b, &QAbstractButton::toggled, this, &TForm1::outputSwitchChanged);
    connect(m_ui->CheckBoxAutoBypass, &QAbstractButton::toggled, this, &TForm1::CheckBoxAutoBypassChange);
    // Fills the mode label for the item already selected, since no change signal has announced it.
    ComboRekuModeChange();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The user's own change of a switch is marked before the change arrives: a mouse release, or
    // the space bar for those who use the keyboard.
    if (event->type() == QEvent::MouseButtonRelease
        || (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space))
        m_app.session.toJa = true;
    // The event is passed on, not swallowed: the button still has to see the release in order to
    // toggle. Filters run before the widget's own handler, so the mark is in place when toggled
    // arrives.
    return QWidget::eventFilter(watched, event);
}

// Changes the enabled state and nothing else. A greyed-out edit keeps its text, and
// readSettingsTab still reads it into the record.
void TForm1::updateDependents()
{
    for (const auto& d : UnitSettingsFields::dependents()) {
        const bool on = control<QCheckBox>(QString::fromLatin1(d.checkBox))->isChecked();
        for (const QString& edit : d.edits)
            control<QLineEdit>(edit)->setEnabled(on);
    }
}

void TForm1::loadSettingsTab(const UnitSettings& s)
{
    using namespace UnitSettingsFields;
    for (const Text& t : texts())
        control<QLineEdit>(QString::fromLatin1(t.object))->setText(s.*t.member);
    // Each of the eight modes, numbered 0 to 7, has a supply edit and an extract edit; the same
    // number picks both object names and the array elements.
    for (int m = 0; m < 8; ++m) {
        control<QLineEdit>(fanObject(m, true))->setText(s.fanSupply[static_cast<size_t>(m)]);
        control<QLineEdit>(fanObject(m, false))->setText(s.fanExtract[static_cast<size_t>(m)]);
    }
    for (const Flag& f : settingsFlags())
        control<QAbstractButton>(QString::fromLatin1(f.object))->setChecked(s.*f.member);
    // A checked radio button in an exclusive group ignores setChecked(false). Choosing server 2 is
    // what clears server 1.
    if (!s.radioServer1)
        m_ui->RadioServer2->setChecked(true);
    for (const Index& i : settingsIndexes())
        control<QComboBox>(QString::fromLatin1(i.object))->setCurrentIndex(s.*i.member);
    // Hours, mode and output are used directly as item indexes: an onHour of 6 selects item 6, the
    // seventh in the list. The order of the combo items is therefore part of the record's meaning.
    for (int r = 0; r < 8; ++r) {
        const ScheduleRow& row = s.schedule[static_cast<size_t>(r)];
        control<QCheckBox>(scheduleCheckBox(r))->setChecked(row.active);
        control<QComboBox>(scheduleCombo(r, "ON"))->setCurrentIndex(row.onHour);
        control<QComboBox>(scheduleCombo(r, "OFF"))->setCurrentIndex(row.offHour);
        control<QComboBox>(scheduleCombo(r, "MODE"))->setCurrentIndex(row.mode);
        control<QComboBox>(scheduleCombo(r, "REL"))->setCurrentIndex(row.output);
    }
    m_ui->LabelJesliwiecej->setText(ParamRecord::summerLabel(s.summerTemp, language() == Language::English));
    updateDependents();
}

// The reverse of loadSettingsTab, driven by the same field tables, so a field added to a table is
// both read and written. Texts are taken as typed and are not checked here; encode() rejects those
// that are not numbers. A combo with no selection gives -1.
UnitSettings TForm1::readSettingsTab() const
{
    using namespace UnitSettingsFields;
    UnitSettings s;
    s.modeIndex = m_ui->ComboRekuMode->currentIndex();
    s.bypass = m_ui->SwitchBypass->isChecked();
    s.autoBypass = m_ui->CheckBoxAutoBypass->isChecked();
    s.ozone = m_ui->SwitchOZON->isChecked();
    s.relay1 = m_ui->SwitchREL1->isChecked();
    s.relay2 = m_ui->SwitchREL2->isChecked();
    s.ssr1 = m_ui->SwitchSSR1->isChecked();
    s.ssr2 = m_ui->SwitchSSR2->isChecked();
    for (const Text& t : texts())
        s.*t.member = control<QLineEdit>(QString::fromLatin1(t.object))->text();
    for (int m = 0; m < 8; ++m) {
        s.fanSupply[static_cast<size_t>(m)] = control<QLineEdit>(fanObject(m, true))->text();
        s.fanExtract[static_cast<size_t>(m)] = control<QLineEdit>(fanObject(m, false))->text();
    }
    for (const Flag& f : settingsFlags())
        s.*f.member = control<QAbstractButton>(QString::fromLatin1(f.object))->isChecked();
    for (const Index& i : settingsIndexes())
        s.*i.member = control<QComboBox>(QString::fromLatin1(i.object))->currentIndex();
    for (int r = 0; r < 8; ++r) {
        ScheduleRow& row = s.schedule[static_cast<size_t>(r)];
        row.active = control<QCheckBox>(scheduleCheckBox(r))->isChecked();
        row.onHour = control<QComboBox>(scheduleCombo(r, "ON"))->currentIndex();
        row.offHour = control<QComboBox>(scheduleCombo(r, "OFF"))->currentIndex();
        row.mode = control<QComboBox>(scheduleCombo(r, "MODE"))->currentIndex();
        row.output = control<QComboBox>(scheduleCombo(r, "REL"))->currentIndex();
    }
    return s;
}

void TForm1::Get_MYSQL_Parameters()
{
    // The login is copied because the query runs later, when the session may already hold another
    // one.
    const QString login = m_app.session.login;
    m_app.dm->db().post(
        this,
        [login](DbSession& db) {
            auto q = db.exec(QStringLiteral("SELECT Dev_param FROM re_parameters WHERE R_login = :login"),
                             {{QStringLiteral(":login"), login}});
            // A failed query and a login without a row both give an empty string, which load()
            // then gets to judge.
            return q && q->next() ? q->value(0).toString() : QString();
        },
        [this](const QString& reported) {
            // Starts from what the window shows at this moment, so a field that load() does not
            // fill goes back unchanged. If load() returns false, no widget is touched.
            UnitSettings s = readSettingsTab();
            if (ParamRecord::load(reported, s))
                loadSettingsTab(s);
        });
}

// Shows the message itself, so a caller just returns on false.
bool TForm1::requireLogin()
{
    if (m_app.session.isLoginOk)
        return true;
    MessageBox::information(this, Bilingual{QStringLiteral("Zaloguj się, aby wysłać ustawienia do centrali."),
                                            QStringLiteral("Log in to send settings to the unit.")}
                                      .in(language()));
    return false;
}

// The one way from the window to the saver for the mode, the switches and the schedule. True means
// that a save was started, not that it succeeded; the outcome arrives later in saveFinished.
bool TForm1::Send_MYSQL_ParametersAndCommand()
{
    if (!requireLogin())
        return false;
    UnitSettings s = readSettingsTab();
    // Two outputs may claim the same thing, and this settles it in s before encoding. The boxes
    // are then set from s, so that the window and the record agree.
    if (Limits::applyOutputConflict(s)) {
        m_ui->CheckBoxNagrzewnicaW->setChecked(s.nagrzewnicaW);
        m_ui->CheckboxGWC->setChecked(s.gwc);
    }
    const ParamRecord::Encoded record = ParamRecord::encode(s);
    if (!record.ok()) {
        // Nothing is stored and the window stays as it was, usable.
        QString caption = record.badField;
        // Turns the object name into the caption the user knows. A field that is not in texts()
        // keeps its object name as the caption.
        for (const auto& t : UnitSettingsFields::texts())
            if (record.badField == QLatin1String(t.object))
                caption = QString::fromUtf8(t.caption);
        MessageBox::information(
            this, Bilingual{QStringLiteral("Nie zapisano: pole \"%1\" (%2) musi zawierać liczbę całkowitą, a zawiera \"%3\".")
                                .arg(caption, record.badField, record.badText),
                            QStringLiteral("Not saved: the field \"%1\" (%2) must hold a whole number, but holds \"%3\".")
                                .arg(caption, record.badField, record.badText)}
                      .in(language()));
        return false;
    }
    // The build normalises some numbers; the edits show what was sent.
    loadSettingsTab(s);
    // Stays off until saveFinished finds no save under way, so the mode and the grouped settings
    // can't be edited in between.
    setSaveControlsEnabled(false);
    setStatus(savingText.in(language()));
    m_app.dm->saver().save(m_app.session.login, record.record);
    return true;
}

void TForm1::setSaveControlsEnabled(bool enabled)
{
    m_ui->ComboRekuMode->setEnabled(enabled);
    m_ui->GroupBox1->setEnabled(enabled);
}

void TForm1::saveStarted(int, const QString&)
{
    setStatus(QStringLiteral("..."));
}

void TForm1::saveFinished(int, SaveOutcome outcome)
{
    // Matched is the one outcome reported as done; the others share the failure text.
    setStatus((outcome == SaveOutcome::Matched ? doneText : failedText).in(language()));
    // Saves can overlap, so one ending is not enough: with two under way, the first leaves the
    // controls locked and the second unlocks them. This relies on the saver having dropped the
    // finished save from its count before it emits.
    if (m_app.dm->saver().savesInFlight() == 0)
        setSaveControlsEnabled(true);
}

// Settles conflicts in the schedule, tells the user about them and then sends the settings. The
// poll is paused meanwhile and restarted whether or not a save began.
void TForm1::Button4Click()
{
    PollCycle& poll = m_app.dm->Timer1();
    poll.setEnabled(false);
    UnitSettings s = readSettingsTab();
    const QStringList messages = Schedule::ValidateScheduleAndResolveConflicts(s.schedule);
    // The conflicts were resolved in the local copy, and Send_MYSQL_ParametersAndCommand reads the
    // window afresh. Without this copy back, the record would carry the old active flags.
    for (int r = 0; r < 8; ++r)
        control<QCheckBox>(UnitSettingsFields::scheduleCheckBox(r))->setChecked(s.schedule[static_cast<size_t>(r)].active);
    for (const QString& m : messages)
        MessageBox::information(this, m);
    Send_MYSQL_ParametersAndCommand();
    poll.setEnabled(true);
    m_app.session.toJa = false;
}

void TForm1::Button3Click()
{
    if (!requireLogin())
        return;
    setStatus(QStringLiteral("Resetowanie Filtrow ......."));
    // Stays disabled until filterResetFinished, so a second click can't start another reset while
    // one is running.
    m_ui->Button3->setEnabled(false);
    m_app.dm->saver().resetFilter(m_app.session.login);
}

void TForm1::filterResetFinished(bool stored)
{
    // Enabled after a failure as well, so the user can try again.
    m_ui->Button3->setEnabled(true);
    setStatus(stored ? QStringLiteral("Wykonano.") : failedText.in(language()));
}

void TForm1::ComboRekuModePopup()
{
    m_modePopupOpen = true;
    // No new poll starts while the list is open, as its result could move the selection under the
    // user's cursor.
    m_app.dm->Timer1().setEnabled(false);
}

void TForm1::ComboRekuModeClosePopup()
{
    m_modePopupOpen = false;
    if (m_modeSaveQueued)
        return;
    // The list closes before the chosen item is applied: save once the selection has settled.
    m_modeSaveQueued = true;
    PollCycle& poll = m_app.dm->Timer1();
    poll.setEnabled(false);
    // A zero timer fires once control is back in the event loop, when the combo has its new index.
    // Further calls before then stop at the queued flag, so they add no second save, and the poll
    // resumes after the record has been read from the window.
    QTimer::singleShot(0, this, [this] {
        m_modeSaveQueued = false;
        Send_MYSQL_ParametersAndCommand();
        m_app.dm->Timer1().setEnabled(true);
    });
}

// Runs for a poll's change as well as the user's, so it sends nothing. Mode saves come from the
// list closing or from activated and do not look at the mark, which can be cleared here.
void TForm1::ComboRekuModeChange()
{
    m_ui->LabelTryb1->setText(m_ui->ComboRekuMode->currentText());
    m_app.session.toJa = false;
}

void TForm1::saveUserChange(const std::function<void()>& before)
{
    // Only the user's own change is sent; one made by the poll finds the mark clear.
    if (!m_app.session.toJa)
        return;
    PollCycle& poll = m_app.dm->Timer1();
    poll.setEnabled(false);
    // Runs with the mark still set, so a control it toggles counts as changed by the user. If a
    // bypass click unchecks the automatic bypass, the nested call sends a record and clears the
    // mark; this outer call is already past its test and sends a second one.
    before();
    Send_MYSQL_ParametersAndCommand();
    poll.setEnabled(true);
    m_app.session.toJa = false;
}

void TForm1::SwitchBypassSwitch()
{
    // A hand-set bypass ends the automatic bypass; if it was on, its own handler saves first.
    saveUserChange([this] { m_ui->CheckBoxAutoBypass->setChecked(false); });
}

// Shared by four switches. It need not know which one changed, because the record is built from
// the whole window.
void TForm1::outputSwitchChanged()
{
    saveUserChange([] {});
}

// The manual switch is released or locked before the record is sent. A change that came from a
// poll stops at the mark and does not get this far.
void TForm1::CheckBoxAutoBypassChange()
{
    saveUserChange([this] { m_ui->SwitchBypass->setEnabled(!m_ui->CheckBoxAutoBypass->isChecked()); });
}
