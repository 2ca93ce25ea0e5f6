#pragma once

#include "UnitModel.h"

#include "base/DeploymentConfig.h"

#include <QObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTimer>

// Plays one unit for one account: writes its live-data record with the report time, and its
// reported parameter record, every interval. Faults are switched by options or by commands.
class UnitSim : public QObject
{
    Q_OBJECT
public:
    struct Faults
    {
        bool malformed = false; // intake temperature that is not a number
        bool silent = false;    // stop reporting
        int lateSeconds = 0;    // report time this far in the past
        int shortLength = 0;    // cut the live record to this many characters (0: full)
    };

    // How the unit answers the parameters-written flag of the command word.
    enum class Ack {
        Normal,  // take the record, clear the flag after the acknowledgement delay
        Never,   // never clear the parameters-written flag
        Instant, // clear it inside the very UPDATE that sets it (a database trigger), so the
                 // stored word never reads back as written
    };

    UnitSim(DatabaseEndpoint db, QString login, int intervalMs, QObject* parent = nullptr);
    ~UnitSim() override;

    bool open();
    void start();
    // Text commands, one per line: "silent", "resume", "malformed on|off", "late N", "short N",
    // "mode N", "quit".
    bool command(const QString& line);

    Faults& faults() { return m_faults; }
    UnitModel& model() { return m_model; }
    void setMaxReports(int n) { m_maxReports = n; }
    void setAck(Ack ack, int delayMs) { m_ack = ack; m_ackDelayMs = delayMs; }
    // How the unit answers a Wi-Fi module update (position 7): '0' done, '2' failed, or never.
    enum class WifiUpdate { Ok, Fail, Never };
    void setWifiUpdate(WifiUpdate answer, int delayMs) { m_wifiUpdate = answer; m_wifiUpdateDelayMs = delayMs; }
    static bool wifiUpdateFromName(const QString& name, WifiUpdate& answer);
    // Deletes the account's parameter row, as for a unit whose row went missing.
    bool dropParameterRow();

signals:
    void finished();

private:
    void report();
    void watchCommandWord();
    bool installInstantAck();
    void removeInstantAck();
    bool clearPosition(int position);
    bool answerPosition(int position, QChar answer);
    // Clears the parameters-written flag only while Write_Param is still `record`.
    bool acknowledge(const QString& record);
    void watchRemoteRequests(const QString& word);

    DatabaseEndpoint m_endpoint;
    QString m_login;
    QSqlDatabase m_db;
    QTimer m_timer;
    UnitModel m_model;
    Faults m_faults;
    QRandomGenerator m_rng{20261214};
    int m_maxReports = 0;
    QTimer m_commandTimer;
    Ack m_ack = Ack::Normal;
    int m_ackDelayMs = 1000;
    bool m_ackPending = false;
    QString m_trigger;
    QString m_lastTaken;
    WifiUpdate m_wifiUpdate = WifiUpdate::Ok;
    int m_wifiUpdateDelayMs = 2000;
    bool m_wifiUpdatePending = false;
    bool m_configMode = false;
    bool m_filterResetDone = false; // with Ack::Never: the request stays, the reset happens once
};
