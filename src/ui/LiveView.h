#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

namespace Ui { class MainWindow; }
class Clock;
struct LiveData;
struct PollResult;
struct SessionState;

// The first tab: the unit's live state from each poll, the age of its last report, the signal.
class LiveView : public QObject
{
    Q_OBJECT
public:
    LiveView(Ui::MainWindow& ui, SessionState& session, const Clock& clock, QObject* parent = nullptr);

    // One poll's result: decode and show the live record, then judge the report time.
    void showPollResult(const PollResult& result);
    void setConnected(bool connected);

private:
    void showLiveRecord(const QString& record);                      // Get_MYSQL_ASCI_Data
    void judgeReportAge(const std::optional<QDateTime>& reportUtc); // Check_Last_Time
    void showLiveData(const LiveData& data);
    void showSignalStrength(int rssi); // DisplaySignalStrength

    Ui::MainWindow& m_ui;
    SessionState& m_session;
    const Clock& m_clock;
};
