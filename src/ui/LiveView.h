#pragma once

#include "base/Bilingual.h"

#include <QDateTime>
#include <QObject>

#include <optional>
#include <utility>

namespace Ui { class MainWindow; }
class Clock;
class QLabel;
struct LiveData;
struct PollResult;
struct SessionState;
class StatusLine;

// The first tab: the unit's live state from each poll, the age of its last report, the signal.
// Values that are not current are never shown as if they were: before any record they read "—",
// and when the server cannot be read or the unit stops reporting they are greyed, the light turns
// red and the reason stands beside the time of the last report.
class LiveView : public QObject
{
    Q_OBJECT
public:
    LiveView(Ui::MainWindow& ui, StatusLine& status, SessionState& session, const Clock& clock, QObject* parent = nullptr);

    // One poll's result: decode and show the live record, then judge the report time.
    void showPollResult(const PollResult& result);
    // Nothing known: every value "—", not connected (the window's first state).
    void clear();
    // After logging out: the account's report time, mode and firmware go too, so the next
    // account sees none of them before its own first report. The switches are controls and keep
    // their state.
    void forgetAccount();
    // An account has just logged in: the status line says so until the first report is judged.
    void showConnecting();
    // Shows what it shows in the language of the moment.
    void retranslate();
    void setConnected(bool connected);
    bool isStale() const { return m_stale; }
    // While the user's change waits for the unit, the mode list and the switches keep what the
    // user chose, marked as pending, instead of what the unit still reports.
    void holdUserChoice(bool hold);

    static inline const QString none = QStringLiteral("—");

private:
    std::pair<QLabel*, const QLabel*> inputLight(size_t index) const; // the light and its caption
    void showInput(size_t index, std::optional<bool> active); // nullopt: not reported yet
    // Connected (green) only while the last report is recent; otherwise stale with the reason.
    void judgeReportAge(const std::optional<QDateTime>& reportUtc);
    void showReportTime(const QDateTime& reportUtc);
    void showNoReportYet();
    void showLiveData(const LiveData& data);
    void showSignalStrength(int rssi);
    void markStale(const Bilingual& reason);
    void markCurrent();
    QList<QLabel*> valueLabels() const;

    Ui::MainWindow& m_ui;
    StatusLine& m_status;
    SessionState& m_session;
    const Clock& m_clock;
    bool m_stale = false;
    bool m_holdChoice = false;
    bool m_decodeProblemShown = false;
    bool m_noReportYet = false;
    std::optional<Bilingual> m_reasonOnStatus; // shown on the status line instead of the connected text
    Bilingual m_staleReason;
    std::optional<QDateTime> m_lastReportUtc;
};
