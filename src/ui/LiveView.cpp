#include "ui/LiveView.h"
#include "ui_MainWindow.h"

#include "app/PollCycle.h"
#include "app/SessionState.h"
#include "base/Clock.h"
#include "cloud/LastReport.h"
#include "cloud/LiveData.h"
#include "ui/SignalPictures.h"

namespace {

// Paints an indicator light or an input circle in one colour.
void setFill(QWidget* w, const QString& color, int radius = 0)
{
    w->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080; border-radius: %2px;")
                         .arg(color)
                         .arg(radius));
}

} // namespace

LiveView::LiveView(Ui::MainWindow& ui, SessionState& session, const Clock& clock, QObject* parent)
    : QObject(parent), m_ui(ui), m_session(session), m_clock(clock)
{
    setConnected(false);
    m_ui.GroupBoxConnected->setTitle(QStringLiteral("Not Connected"));
    for (QWidget* c : {m_ui.Circle1, m_ui.Circle2, m_ui.Circle3, m_ui.Circle4})
        setFill(c, QStringLiteral("white"), 8);
}

void LiveView::showPollResult(const PollResult& result)
{
    showLiveRecord(result.record);
    judgeReportAge(result.reportUtc);
}

void LiveView::showLiveRecord(const QString& record)
{
    const LiveDecode decoded = LiveRecord::decode(record);
    if (decoded.status == LiveDecode::Status::Ok)
        showLiveData(decoded.data);
    else if (decoded.status == LiveDecode::Status::Invalid)
        m_ui.Info_Label->setText(QStringLiteral("Live data not shown: ") + decoded.error); // the screen keeps the last good state
}

void LiveView::judgeReportAge(const std::optional<QDateTime>& reportUtc)
{
    if (!reportUtc)
        return; // no row, no time or no database: the indicator keeps its state
    setConnected(LastReport::isRecent(*reportUtc, m_clock.nowUtc()));
    const QString prefix = m_session.language == Language::English ? QStringLiteral("Last Data: ") : QStringLiteral("Ostatnie Dane: ");
    m_ui.LabelTime->setText(prefix + LastReport::displayText(*reportUtc));
}

void LiveView::showLiveData(const LiveData& d)
{
    m_ui.LabelCzerpnia->setText(LiveRecord::airTemperatureText(d.t1));
    m_ui.LabelWyrzut->setText(LiveRecord::airTemperatureText(d.t2));
    m_ui.LabelNawiew->setText(LiveRecord::airTemperatureText(d.t3));
    m_ui.LabelWywiew->setText(LiveRecord::airTemperatureText(d.t4));
    m_ui.LabelProcentOdzysk->setText(QString::number(d.recoveryPercent) + u'%');
    m_ui.LabelAirIN->setText(QString::number(d.fanInPercent) + u'%');
    m_ui.LabelAirOUT->setText(QString::number(d.fanOutPercent) + u'%');
    m_ui.ComboRekuMode->setCurrentIndex(d.modeIndex());

    if (d.io) {
        const LiveIo& io = *d.io;
        QLabel* circles[] = {m_ui.Circle1, m_ui.Circle2, m_ui.Circle3, m_ui.Circle4};
        for (size_t i = 0; i < 4; ++i)
            setFill(circles[i], io.inputs[i] ? QStringLiteral("red") : QStringLiteral("white"), 8);
        // A state that comes from the unit runs the switches' handlers too; they send nothing
        // because the user-change mark is clear.
        m_ui.SwitchBypass->setChecked(io.bypass);
        m_ui.SwitchOZON->setChecked(io.ozone);
        m_ui.SwitchREL1->setChecked(io.relay1);
        m_ui.SwitchREL2->setChecked(io.relay2);
        m_ui.SwitchSSR1->setChecked(io.ssr1);
        m_ui.SwitchSSR2->setChecked(io.ssr2);
        m_ui.CheckBoxAutoBypass->setChecked(io.autoBypass);
        if (io.filterPercent)
            m_ui.LabelFilters->setText(QString::number(*io.filterPercent) + QStringLiteral(" %"));
        const QString pressure = QString::number(io.pressureHpa) + QStringLiteral(" hPa");
        m_ui.LabelRPressure->setText(pressure);
        m_ui.LabelPressure->setText(pressure);
        const QString room = LiveRecord::roomTemperatureText(io.roomTempWhole);
        m_ui.LabelRTemp->setText(room);
        m_ui.LabelTemperature->setText(room);
        const QString humidity = QString::number(io.humidityPercent) + QStringLiteral(" %");
        m_ui.LabelRHumidity->setText(humidity);
        m_ui.LabelHumidity->setText(humidity);
        m_session.firmwareLabel = LiveRecord::firmwareText(io.firmwareCode);
        m_ui.LabelFirmware->setText(m_session.firmwareLabel);
        m_session.firmwareData1Ver = LiveRecord::firmwareNumber(io.firmwareCode);
    }
    if (d.wifiModuleVersion)
        m_session.wifiFirmwareVersion = *d.wifiModuleVersion;
    if (d.rssi)
        showSignalStrength(*d.rssi);
}

void LiveView::showSignalStrength(int rssi)
{
    const LiveRecord::Signal s = LiveRecord::signalStrength(rssi);
    m_ui.ImageSignal1->clear();
    m_ui.ImageSignal1->setPixmap(SignalPictures::picture(s.picture));
    m_ui.ImageSignal1->setProperty("pictureIndex", s.picture);
    m_ui.LabelRSSI1->setText(QString::number(s.percent) + u'%');
}

void LiveView::setConnected(bool connected)
{
    setFill(m_ui.RectCon, connected ? QStringLiteral("#7CFC00") : QStringLiteral("#FF0000"));
    m_ui.RectCon->setProperty("connected", connected);
    const bool polish = m_session.language == Language::Polish;
    m_ui.GroupBoxConnected->setTitle(connected ? (polish ? QStringLiteral(" Połaczono") : QStringLiteral(" Connected"))
                                               : (polish ? QStringLiteral("Nie Połaczono") : QStringLiteral("Not Connected")));
}
