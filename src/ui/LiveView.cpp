#include "ui/LiveView.h"
#include "ui_MainWindow.h"

#include "app/PollCycle.h"
#include "app/SessionState.h"
#include "base/Clock.h"
#include "cloud/LastReport.h"
#include "cloud/LiveData.h"
#include "ui/InterfaceLanguage.h"
#include "ui/SignalPictures.h"
#include "ui/StatusLine.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include <functional>

namespace {

// Paints an indicator light or an input circle in one colour.
void setFill(QWidget* w, const QString& color, int radius = 0)
{
    w->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080; border-radius: %2px;")
                         .arg(color)
                         .arg(radius));
}

// The unit's state on a switch: shown, and no handler of the user's changes runs for it.
void setQuietly(QAbstractButton* b, bool checked)
{
    const QSignalBlocker quiet(b);
    b->setChecked(checked);
}

} // namespace

namespace {

QString orNone(const std::optional<int>& v, const std::function<QString(int)>& text)
{
    return v ? text(*v) : LiveView::none;
}

const Bilingual connectedText{QStringLiteral("Vantorel Polaczono"), QStringLiteral("Vantorel Connected")};
const Bilingual connectingText{QStringLiteral("Wczytywanie danych centrali…"), QStringLiteral("Reading the unit's data…")};
const Bilingual unreadableRecordText{QStringLiteral("Ostatniego rekordu centrali nie można odczytać"),
                                     QStringLiteral("The unit's last record could not be read")};

QString percent(int v)
{
    return QString::number(v) + u'%';
}

} // namespace

LiveView::LiveView(Ui::MainWindow& ui, StatusLine& status, SessionState& session, const Clock& clock, QObject* parent)
    : QObject(parent), m_ui(ui), m_status(status), m_session(session), m_clock(clock)
{
    clear();
}

void LiveView::clear()
{
    setConnected(false); // (its caption in the interface's language)
    for (size_t i = 0; i < 4; ++i)
        showInput(i, std::nullopt);
    // Nothing is known before the first record.
    for (QLabel* label : valueLabels())
        label->setText(none);
    m_noReportYet = false;
}

void LiveView::forgetAccount()
{
    clear();
    // Not the previous account's report time, mode or firmware either.
    m_ui.LabelTime->setText(none);
    m_lastReportUtc.reset();
    m_ui.LabelStale->clear();
    // Not greyed either: the next account's values are judged on their own.
    if (m_stale) {
        for (QLabel* label : valueLabels()) {
            label->setStyleSheet(QString());
            label->setProperty("stale", false);
        }
    }
    m_stale = false;
    m_reasonOnStatus.reset();
    m_decodeProblemShown = false;
    m_ui.ImageSignal1->clear();
    // Nor its outputs: off until the next account's unit says otherwise (sending nothing).
    for (QCheckBox* output : {m_ui.SwitchBypass, m_ui.SwitchOZON, m_ui.SwitchREL1, m_ui.SwitchREL2, m_ui.SwitchSSR1, m_ui.SwitchSSR2,
                              m_ui.CheckBoxAutoBypass})
        setQuietly(output, false);
    if (!m_holdChoice)
        m_ui.ComboRekuMode->setCurrentIndex(-1);
    m_ui.LabelTryb1->setText(none);
    m_session.firmwareLabel = QStringLiteral("Firmware ver ") + none;
    m_session.firmwareData1Ver = 0;
    m_ui.LabelFirmware->setText(m_session.firmwareLabel);
}

void LiveView::showConnecting()
{
    m_reasonOnStatus.reset();
    m_status.show(connectingText);
}

QList<QLabel*> LiveView::valueLabels() const
{
    return {m_ui.LabelCzerpnia, m_ui.LabelWyrzut,    m_ui.LabelNawiew,      m_ui.LabelWywiew,    m_ui.LabelProcentOdzysk,
            m_ui.LabelAirIN,    m_ui.LabelAirOUT,    m_ui.LabelFilters,     m_ui.LabelRPressure, m_ui.LabelPressure,
            m_ui.LabelRTemp,    m_ui.LabelTemperature, m_ui.LabelRHumidity, m_ui.LabelHumidity,  m_ui.LabelRSSI1};
}

void LiveView::showPollResult(const PollResult& result)
{
    if (!result.ok) {
        // What is on screen is as old as the last report shown; say why it does not move.
        markStale({QStringLiteral("Brak połączenia z serwerem"), QStringLiteral("Server not reachable")});
        return;
    }
    // The account's row as registration made it, or no report time at all: the unit has never
    // reported, and the zeros of the placeholder are no temperatures.
    if (!result.reportUtc && (result.record.isEmpty() || LiveRecord::isPlaceholder(result.record))) {
        showNoReportYet();
        return;
    }
    const LiveDecode decoded = LiveRecord::decode(result.record);
    if (decoded.status != LiveDecode::Status::Ok) {
        // The unit's record cannot be read: what the screen shows is from an older one, and
        // stays marked as such until a good record comes (however recent this one's time).
        if (result.reportUtc)
            showReportTime(*result.reportUtc);
        markStale(unreadableRecordText);
        if (decoded.status == LiveDecode::Status::Invalid)
            m_status.show(QStringLiteral("Live data not shown: ") + decoded.error);
        m_decodeProblemShown = true;
        return;
    }
    m_noReportYet = false;
    showLiveData(decoded.data);
    if (m_decodeProblemShown) {
        m_decodeProblemShown = false;
        m_status.show(connectedText);
    }
    judgeReportAge(result.reportUtc);
}

void LiveView::showNoReportYet()
{
    if (!m_noReportYet)
        clear();
    m_noReportYet = true;
    m_ui.LabelTime->setText(none);
    m_lastReportUtc.reset();
    markStale({QStringLiteral("Centrala jeszcze nie przesłała danych"), QStringLiteral("The unit has not reported yet")});
}

std::pair<QLabel*, const QLabel*> LiveView::inputLight(size_t index) const
{
    QLabel* const circles[] = {m_ui.Circle1, m_ui.Circle2, m_ui.Circle3, m_ui.Circle4};
    const QLabel* const captions[] = {m_ui.LabelIn1, m_ui.LabelIn2, m_ui.LabelIn3, m_ui.LabelIn4};
    return {circles[index], captions[index]};
}

void LiveView::showInput(size_t index, std::optional<bool> active)
{
    const auto [circle, caption] = inputLight(index);
    setFill(circle, active.value_or(false) ? QStringLiteral("red") : QStringLiteral("white"), 8);
    // The light's colour in words: named as its caption, its state its description.
    circle->setAccessibleName(caption->text());
    const Bilingual state = !active ? Bilingual{QStringLiteral("brak danych"), QStringLiteral("no data")}
                            : *active ? Bilingual{QStringLiteral("aktywne"), QStringLiteral("active")}
                                      : Bilingual{QStringLiteral("nieaktywne"), QStringLiteral("inactive")};
    InterfaceLanguage::setDescription(circle, state);
    InterfaceLanguage::setToolTip(circle, state);
}

void LiveView::retranslate()
{
    for (size_t i = 0; i < 4; ++i) {
        const auto [circle, caption] = inputLight(i);
        circle->setAccessibleName(caption->text()); // the caption's new text
    }
    if (m_stale)
        m_ui.LabelStale->setText(m_staleReason.in(m_session.language));
    if (m_lastReportUtc)
        showReportTime(*m_lastReportUtc);
    setConnected(m_ui.RectCon->property("connected").toBool());
}

void LiveView::showReportTime(const QDateTime& reportUtc)
{
    m_lastReportUtc = reportUtc;
    const QString prefix = m_session.language == Language::English ? QStringLiteral("Last Data: ") : QStringLiteral("Ostatnie Dane: ");
    m_ui.LabelTime->setText(prefix + LastReport::displayText(reportUtc));
}

void LiveView::judgeReportAge(const std::optional<QDateTime>& reportUtc)
{
    if (!reportUtc)
        return; // no row or no time: the indicator keeps its state
    showReportTime(*reportUtc);
    if (LastReport::isRecent(*reportUtc, m_clock.nowUtc())) {
        markCurrent();
        return;
    }
    const QString since = reportUtc->toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    markStale({QStringLiteral("Centrala nie raportuje od ") + since, QStringLiteral("Unit not reporting since ") + since});
}

void LiveView::markStale(const Bilingual& reason)
{
    const bool already = m_stale;
    m_stale = true;
    setConnected(false);
    m_ui.LabelStale->setText(reason.in(m_session.language));
    m_staleReason = reason;
    // The status line said "connected" (or is waiting for the first report); it says why not,
    // until the view is current again: the line and the light never disagree.
    const auto status = m_status.current();
    const bool ours = status && (status->pl == connectedText.pl || status->pl == connectingText.pl
                                 || (m_reasonOnStatus && status->pl == m_reasonOnStatus->pl));
    if (ours || m_status.isEmpty()) {
        m_reasonOnStatus = reason;
        m_status.show(reason);
    }
    if (already)
        return; // greyed already: painting the labels again would only cost time
    for (QLabel* label : valueLabels()) {
        label->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
        label->setProperty("stale", true);
    }
}

void LiveView::markCurrent()
{
    setConnected(true);
    const auto status = m_status.current();
    if (status && ((m_reasonOnStatus && status->pl == m_reasonOnStatus->pl) || status->pl == connectingText.pl))
        m_status.show(connectedText);
    m_reasonOnStatus.reset();
    if (!m_stale)
        return;
    m_stale = false;
    m_ui.LabelStale->clear();
    for (QLabel* label : valueLabels()) {
        label->setStyleSheet(QString());
        label->setProperty("stale", false);
    }
}

void LiveView::holdUserChoice(bool hold)
{
    if (hold == m_holdChoice)
        return;
    m_holdChoice = hold;
    const QList<QWidget*> choices = {m_ui.ComboRekuMode, m_ui.SwitchBypass, m_ui.SwitchOZON, m_ui.SwitchREL1,
                                     m_ui.SwitchREL2,    m_ui.SwitchSSR1,   m_ui.SwitchSSR2, m_ui.CheckBoxAutoBypass};
    for (QWidget* w : choices) {
        w->setProperty("pending", hold);
        w->setStyleSheet(hold ? QStringLiteral("color: #e0a030;") : QString()); // amber: chosen, not yet taken
        const auto waiting = hold ? std::optional<Bilingual>{{QStringLiteral("Czeka na centralę"), QStringLiteral("Waiting for the unit")}}
                                  : std::nullopt;
        InterfaceLanguage::setToolTip(w, waiting);
        InterfaceLanguage::setDescription(w, waiting); // the amber colour, said

    }
}

void LiveView::showLiveData(const LiveData& d)
{
    m_ui.LabelCzerpnia->setText(LiveRecord::airTemperatureText(d.t1));
    m_ui.LabelWyrzut->setText(LiveRecord::airTemperatureText(d.t2));
    m_ui.LabelNawiew->setText(orNone(d.t3, &LiveRecord::airTemperatureText));
    m_ui.LabelWywiew->setText(orNone(d.t4, &LiveRecord::airTemperatureText));
    m_ui.LabelProcentOdzysk->setText(orNone(d.recoveryPercent, &percent));
    m_ui.LabelAirIN->setText(orNone(d.fanInPercent, &percent));
    m_ui.LabelAirOUT->setText(orNone(d.fanOutPercent, &percent));
    // A record too short to name the mode, or naming none of the list's, leaves the list as it is:
    // an empty list would be sent as no mode at all.
    if (d.modeIndex() >= 0 && !m_holdChoice)
        m_ui.ComboRekuMode->setCurrentIndex(d.modeIndex());
    // A mode the record holds but not as a number is not known: shown as such, not as the last one.
    if (d.modeDamaged && !m_holdChoice) {
        m_ui.ComboRekuMode->setCurrentIndex(-1);
        m_ui.LabelTryb1->setText(none);
    }

    if (d.io) {
        const LiveIo& io = *d.io;
        for (size_t i = 0; i < 4; ++i)
            showInput(i, io.inputs[i]);
        // A state that comes from the unit is only shown: set quietly, it sends nothing.
        if (!m_holdChoice) {
            setQuietly(m_ui.SwitchBypass, io.bypass);
            setQuietly(m_ui.SwitchOZON, io.ozone);
            setQuietly(m_ui.SwitchREL1, io.relay1);
            setQuietly(m_ui.SwitchREL2, io.relay2);
            setQuietly(m_ui.SwitchSSR1, io.ssr1);
            setQuietly(m_ui.SwitchSSR2, io.ssr2);
            setQuietly(m_ui.CheckBoxAutoBypass, io.autoBypass);
            // The automatic bypass leaves the bypass to the unit.
            m_ui.SwitchBypass->setEnabled(!io.autoBypass);
        }
        m_ui.LabelFilters->setText(orNone(io.filterPercent, [](int v) -> QString { return QString::number(v) + QStringLiteral(" %"); }));
        const QString pressure = orNone(io.pressureHpa, [](int v) -> QString { return QString::number(v) + QStringLiteral(" hPa"); });
        m_ui.LabelRPressure->setText(pressure);
        m_ui.LabelPressure->setText(pressure);
        const QString room = orNone(io.roomTempWhole, &LiveRecord::roomTemperatureText);
        m_ui.LabelRTemp->setText(room);
        m_ui.LabelTemperature->setText(room);
        const QString humidity = orNone(io.humidityPercent, [](int v) -> QString { return QString::number(v) + QStringLiteral(" %"); });
        m_ui.LabelRHumidity->setText(humidity);
        m_ui.LabelHumidity->setText(humidity);
        if (io.firmwareCode) {
            m_session.firmwareLabel = LiveRecord::firmwareText(*io.firmwareCode);
            m_ui.LabelFirmware->setText(m_session.firmwareLabel);
            m_session.firmwareData1Ver = LiveRecord::firmwareNumber(*io.firmwareCode);
        } else if (io.firmwareDamaged) {
            m_session.firmwareLabel = QStringLiteral("Firmware ver ") + none;
            m_ui.LabelFirmware->setText(m_session.firmwareLabel);
            m_session.firmwareData1Ver = 0;
        }
    }
    if (d.wifiModuleVersion)
        m_session.wifiFirmwareVersion = *d.wifiModuleVersion;
    if (d.rssi) {
        showSignalStrength(*d.rssi);
    } else {
        m_ui.ImageSignal1->clear();
        m_ui.ImageSignal1->setAccessibleDescription(none);
        m_ui.LabelRSSI1->setText(none);
    }
}

void LiveView::showSignalStrength(int rssi)
{
    const LiveRecord::Signal s = LiveRecord::signalStrength(rssi);
    m_ui.ImageSignal1->clear();
    m_ui.ImageSignal1->setPixmap(SignalPictures::picture(s.picture));
    m_ui.ImageSignal1->setProperty("pictureIndex", s.picture);
    m_ui.LabelRSSI1->setText(QString::number(s.percent) + u'%');
    m_ui.ImageSignal1->setAccessibleDescription(m_ui.LabelRSSI1->text()); // the bars' height, said
}

void LiveView::setConnected(bool connected)
{
    if (m_ui.RectCon->property("connected").isValid() && m_ui.RectCon->property("connected").toBool() == connected
        && m_ui.GroupBoxConnected->property("language").toInt() == int(m_session.language))
        return; // as it is shown
    m_ui.GroupBoxConnected->setProperty("language", int(m_session.language));
    setFill(m_ui.RectCon, connected ? QStringLiteral("#7CFC00") : QStringLiteral("#FF0000"));
    m_ui.RectCon->setProperty("connected", connected);
    const bool polish = m_session.language == Language::Polish;
    m_ui.GroupBoxConnected->setTitle(connected ? (polish ? QStringLiteral(" Połaczono") : QStringLiteral(" Connected"))
                                               : (polish ? QStringLiteral("Nie Połaczono") : QStringLiteral("Not Connected")));
    // The light's colour in words, for a screen reader and a pointer resting on it.
    const QString state = m_ui.GroupBoxConnected->title().trimmed();
    m_ui.RectCon->setAccessibleName(polish ? QStringLiteral("Połączenie z centralą") : QStringLiteral("Connection to the unit"));
    m_ui.RectCon->setAccessibleDescription(state);
    m_ui.RectCon->setToolTip(state);
}
