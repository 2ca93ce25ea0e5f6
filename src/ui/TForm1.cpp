#include "ui/TForm1.h"
#include "ui_TForm1.h"

#include "app/PollCycle.h"
#include "app/SecretStore.h"
#include "app/Settings.h"
#include "cloud/DatabaseLink.h"
#include "cloud/LastReport.h"
#include "cloud/LiveData.h"
#include "ui/SignalPictures.h"
#include "ui/TDM.h"
#include "ui/TFormLogin.h"
#include "ui/TFormNetworks.h"
#include "ui/TFormRegistering.h"
#include "ui/TFormUpdate.h"
#include "ui/VantorelApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSignalBlocker>

namespace {

void setFill(QWidget* w, const QString& color, int radius = 0)
{
    w->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080; border-radius: %2px;")
                         .arg(color)
                         .arg(radius));
}

void setChecked(QAbstractButton* b, bool on)
{
    // A state that comes from the unit is not the user's change: no handler may send it back.
    const QSignalBlocker block(b);
    b->setChecked(on);
}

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
    m_ui->ComboStyles->addItems({QStringLiteral("Air"), QStringLiteral("Dark"), QStringLiteral("Light")});

    m_ui->ComboRekuMode->setCurrentIndex(-1);
    setConnected(false);
    m_ui->GroupBoxConnected->setTitle(QStringLiteral("Not Connected"));
    for (QWidget* c : {m_ui->Circle1, m_ui->Circle2, m_ui->Circle3, m_ui->Circle4})
        setFill(c, QStringLiteral("white"), 8);

    connect(m_ui->TabControl1, &QTabWidget::currentChanged, this, [this] { m_app.dm->Timer1().setEnabled(true); });
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { m_app.networks->show(); });
    connect(m_ui->Button2, &QPushButton::clicked, this, [this] { m_app.update->show(); });
    connect(m_ui->Button13, &QPushButton::clicked, this, &TForm1::Button13Click);
}

TForm1::~TForm1() = default;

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
    if (!event->spontaneous())
        FormShow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_app.dm)
        m_app.dm->Timer1().setEnabled(false);
    QWidget::closeEvent(event);
    QApplication::quit();
}

void TForm1::FormShow()
{
    setWindowTitle(QStringLiteral("Vantorel 2025 rev.") + SessionState::softwareVersion);

    Settings& settings = *m_app.settings;
    m_app.registering->setLogin(settings.text(Settings::Key::RLogin));
    m_app.registering->setEmail(settings.text(Settings::Key::Remail));
    m_ui->EditSSID->setText(settings.text(Settings::Key::RouterSsid));
    m_ui->EditPassword->setText(Settings::defaultValue(Settings::Secret::RouterPassword));
    m_ui->EditRouterIP->setText(settings.text(Settings::Key::RouterIp));
    m_ui->ComboLang->setCurrentIndex(settings.number(Settings::Key::Language));
    m_app.session.serverNrFromRegistry = settings.number(Settings::Key::ServerNr);
    m_app.secrets->read(Settings::name(Settings::Secret::RPassword), this, [this](std::optional<QString> pw) {
        if (pw)
            m_app.registering->setPassword(*pw);
    });
    m_app.secrets->read(Settings::name(Settings::Secret::RouterPassword), this, [this](std::optional<QString> pw) {
        if (pw)
            m_ui->EditPassword->setText(*pw);
    });
    (m_app.session.serverNrFromRegistry != 0 ? m_ui->RadioServer2 : m_ui->RadioServer1)->setChecked(true);

    m_ui->TabControl1->setCurrentWidget(m_ui->TabItem1);
    check_server_nr();

    m_app.login->hide();
    m_app.mainShown = true;

    PollCycle& poll = m_app.dm->Timer1();
    connect(&poll, &PollCycle::polled, this, &TForm1::showPollResult, Qt::UniqueConnection);
    if (m_app.session.isLoginOk) {
        poll.pollNow();
        setStatus(Bilingual{QStringLiteral("Vantorel Polaczono"), QStringLiteral("Vantorel Connected")}.in(language()));
        poll.setEnabled(true);
    } else {
        poll.setEnabled(false);
    }
    m_ui->SwitchBypass->setEnabled(!m_ui->CheckBoxAutoBypass->isChecked());
}

void TForm1::check_server_nr()
{
    // The configuration network has no way to the cloud: leave the connection alone there.
    m_app.session.serverNrFromRegistry = 0;
    m_app.dm->db().reconfigure(m_app.config.database);
}

void TForm1::showPollResult(const PollResult& result)
{
    Get_MYSQL_ASCI_Data(result.record);
    Check_Last_Time(result.reportUtc);
}

void TForm1::Get_MYSQL_ASCI_Data(const QString& record)
{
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
    setConnected(LastReport::isRecent(*reportUtc, m_app.clock->nowUtc()));
    const QString prefix = language() == Language::English ? QStringLiteral("Last Data: ") : QStringLiteral("Ostatnie Dane: ");
    m_ui->LabelTime->setText(prefix + LastReport::displayText(*reportUtc));
}

void TForm1::showLiveData(const LiveData& d)
{
    m_ui->LabelCzerpnia->setText(LiveRecord::airTemperatureText(d.t1));
    m_ui->LabelWyrzut->setText(LiveRecord::airTemperatureText(d.t2));
    m_ui->LabelNawiew->setText(LiveRecord::airTemperatureText(d.t3));
    m_ui->LabelWywiew->setText(LiveRecord::airTemperatureText(d.t4));
    m_ui->LabelProcentOdzysk->setText(QString::number(d.recoveryPercent) + u'%');
    m_ui->LabelAirIN->setText(QString::number(d.fanInPercent) + u'%');
    m_ui->LabelAirOUT->setText(QString::number(d.fanOutPercent) + u'%');
    {
        const QSignalBlocker block(m_ui->ComboRekuMode);
        m_ui->ComboRekuMode->setCurrentIndex(d.modeIndex());
    }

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
        m_app.session.firmwareData1Ver = LiveRecord::firmwareNumber(io.firmwareCode);
    }
    if (d.wifiModuleVersion)
        m_app.session.wifiFirmwareVersion = *d.wifiModuleVersion;
    if (d.rssi)
        DisplaySignalStrength(*d.rssi);
}

void TForm1::DisplaySignalStrength(int rssi)
{
    const LiveRecord::Signal s = LiveRecord::signalStrength(rssi);
    m_ui->ImageSignal1->clear();
    m_ui->ImageSignal1->setPixmap(SignalPictures::picture(s.picture));
    m_ui->ImageSignal1->setProperty("pictureIndex", s.picture);
    m_ui->LabelRSSI1->setText(QString::number(s.percent) + u'%');
}

void TForm1::setConnected(bool connected)
{
    setFill(m_ui->RectCon, connected ? QStringLiteral("#7CFC00") : QStringLiteral("#FF0000"));
    m_ui->RectCon->setProperty("connected", connected);
    const bool polish = language() == Language::Polish;
    m_ui->GroupBoxConnected->setTitle(connected ? (polish ? QStringLiteral(" Połaczono") : QStringLiteral(" Connected"))
                                                : (polish ? QStringLiteral("Nie Połaczono") : QStringLiteral("Not Connected")));
}

void TForm1::Button13Click()
{
    const bool masked = m_ui->EditSSID->echoMode() != QLineEdit::Normal;
    const auto mode = masked ? QLineEdit::Normal : QLineEdit::Password;
    for (QLineEdit* e : {m_ui->EditSSID, m_ui->EditPassword, m_ui->EditRouterIP, m_ui->EditGateway})
        e->setEchoMode(mode);
    m_ui->Button13->setText(masked ? QStringLiteral("Ukryj") : QStringLiteral("Pokaz"));
}
