#pragma once

#include "base/Bilingual.h"

#include <QDateTime>
#include <QObject>

#include <optional>

class Clock;
struct LiveData;
struct PollResult;

// Watches the polls of the logged-in account for what the owner should hear about even with the
// window in the background. Each alert is raised once when its episode starts and cleared when it
// ends; the state of the moment is what the tray icon shows.
class AlertMonitor : public QObject
{
    Q_OBJECT
public:
    enum class Alert { UnitSilent, ServerUnreachable, FilterLow, FrostRisk };
    Q_ENUM(Alert)
    enum class State { LoggedOut, Reporting, UnitSilent, ServerUnreachable };
    Q_ENUM(State)

    struct Thresholds
    {
        int unitSilentMinutes = 5;
        int serverUnreachableMinutes = 5;
        int filterPercent = 10; // at or below
        int frostCelsius = 5;   // supply air below
    };

    explicit AlertMonitor(const Clock& clock, QObject* parent = nullptr);

    void setThresholds(const Thresholds& thresholds) { m_thresholds = thresholds; }
    const Thresholds& thresholds() const { return m_thresholds; }

    // What each poll found (a record that does not decode counts as a reachable server only).
    void pollFinished(const PollResult& result);
    // Nobody is logged in: every episode ends without a word.
    void reset();

    State state() const { return m_state; }
    bool isRaised(Alert alert) const { return m_raised[static_cast<int>(alert)]; }
    static Bilingual message(Alert alert, const Thresholds& thresholds);

signals:
    void raised(AlertMonitor::Alert alert, const QString& pl, const QString& en);
    void cleared(AlertMonitor::Alert alert);
    void stateChanged(AlertMonitor::State state);

private:
    void set(Alert alert, bool on);
    void setState(State state);

    const Clock& m_clock;
    Thresholds m_thresholds;
    State m_state = State::LoggedOut;
    bool m_raised[4] = {false, false, false, false};
    std::optional<QDateTime> m_failingSince;
};
