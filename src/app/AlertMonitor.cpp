/*
 * Turns poll results into two kinds of output: alerts that stay raised until their cause ends, and
 * one current state. pollFinished() measures times from the clock against the thresholds and hands
 * its verdicts to set() and setState(), which emit a signal only when something changes. An alert
 * that a poll cannot judge keeps the value it had.
 */
#include "app/AlertMonitor.h"

#include "app/PollCycle.h"
#include "base/Clock.h"
#include "cloud/LastReport.h"
#include "cloud/LiveData.h"

AlertMonitor::AlertMonitor(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

Bilingual AlertMonitor::message(Alert alert, const Thresholds& t)
{
    switch (alert) {
    case Alert::UnitSilent:
        return {QStringLiteral("Centrala nie raportuje od ponad %1 min.").arg(t.unitSilentMinutes),
                QStringLiteral("The unit has not reported for more than %1 min.").arg(t.unitSilentMinutes)};
    case Alert::ServerUnreachable:
        return {QStringLiteral("Serwer jest nieosiągalny od ponad %1 min.").arg(t.serverUnreachableMinutes),
                QStringLiteral("The server has not been reachable for more than %1 min.").arg(t.serverUnreachableMinutes)};
    case Alert::FilterLow:
        return {QStringLiteral("Filtry zużyte: %1 % lub mniej. Czas je wymienić.").arg(t.filterPercent),
                QStringLiteral("Filters worn: %1 % or less. Time to change them.").arg(t.filterPercent)};
    case Alert::FrostRisk:
        return {QStringLiteral("Powietrze nawiewane poniżej %1 °C: ryzyko zamarzania.").arg(t.frostCelsius),
                QStringLiteral("Supply air below %1 °C: risk of frost.").arg(t.frostCelsius)};
    }
    return {};
}

void AlertMonitor::pollFinished(const PollResult& result)
{
    const QDateTime now = m_clock.nowUtc();
    if (!result.ok) {
        if (!m_failingSince)
            m_failingSince = now;
        // With the default of 5 minutes, 300 s of failures raise nothing and 301 s do. The first
        // failed poll measures 0 s.
        const bool long_ = m_failingSince->secsTo(now) > qint64(m_thresholds.serverUnreachableMinutes) * 60;
        set(Alert::ServerUnreachable, long_);
        // The state changes on the first failed poll, without the wait that the alert has.
        setState(State::ServerUnreachable);
        return; // what the unit does is not known meanwhile
    }
    // One good poll ends the run of failures, so a later failure is timed from zero again.
    m_failingSince.reset();
    set(Alert::ServerUnreachable, false);

    // A result without a report time counts as silent at once, with no waiting period.
    const bool silent = !result.reportUtc || result.reportUtc->secsTo(now) > qint64(m_thresholds.unitSilentMinutes) * 60;
    set(Alert::UnitSilent, silent);
    // The state follows the report's age as the live view judges it; the alert waits longer.
    const bool stale = !result.reportUtc || result.reportUtc->secsTo(now) > LastReport::maxAgeSeconds;
    setState(stale ? State::UnitSilent : State::Reporting);

    const LiveDecode decoded = LiveRecord::decode(result.record);
    if (decoded.status != LiveDecode::Status::Ok || silent)
        return; // an old record says nothing new about the filter or the air
    const LiveData& d = decoded.data;
    if (d.io && d.io->filterPercent) {
        // With the limit at 10, a reading of 10 raises the alert, 11 to 15 leave it as it is, and
        // 16 clears it.
        const int filter = *d.io->filterPercent;
        // A filter just at the limit does not flicker: the alert ends once the filter is changed.
        if (filter <= m_thresholds.filterPercent)
            set(Alert::FilterLow, true);
        else if (filter > m_thresholds.filterPercent + 5)
            set(Alert::FilterLow, false);
    }
    if (d.t3) {
        // Tenths of a degree: with the limit at 5 °C, 49 raises the alert, 50 to 54 change nothing
        // and 55 clears it.
        const int tenths = *d.t3;
        if (tenths < m_thresholds.frostCelsius * 10)
            set(Alert::FrostRisk, true);
        else if (tenths >= m_thresholds.frostCelsius * 10 + 5) // half a degree above, so it does not flicker
            set(Alert::FrostRisk, false);
    }
}

void AlertMonitor::reset()
{
    // The flags are lowered directly and not through set(), which would emit cleared() for each
    // raised alert.
    m_failingSince.reset();
    for (bool& r : m_raised)
        r = false;
    setState(State::LoggedOut);
}

void AlertMonitor::set(Alert alert, bool on)
{
    bool& raised = m_raised[static_cast<int>(alert)];
    if (raised == on)
        return;
    // Stored before the signal goes out, so a slot that asks isRaised() gets the new value.
    raised = on;
    if (on) {
        const Bilingual text = message(alert, m_thresholds);
        emit this->raised(alert, text.pl, text.en);
    } else {
        emit cleared(alert);
    }
}

void AlertMonitor::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}
