#pragma once

#include "cloud/LiveData.h"

#include "cloud/ServerProbe.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <optional>

class DatabaseLink;
struct SessionState;

// What one poll read: the live-data record and the time of the unit's last report, or that the
// read failed (the database could not be reached, or did not answer in time).
struct PollResult
{
    QString record;
    std::optional<QDateTime> reportUtc;
    bool ok = true;
    QString error;
    bool unreachable = false; // failed without reaching the server
    std::optional<QDateTime> serverNowUtc; // the server's clock at the read (report times are of it)
};

namespace LiveReads { struct Live; }

// The 2-second poll of the logged-in account's live state. The timer is off while a poll runs
// and re-armed only when its result has been handed back, so polls never overlap and each
// starts 2 s after the previous one ended. The database work runs on the link's worker.
// After failures the polls back off; while they do, a server that could not be reached is
// probed (a TCP connection, no login) every normal interval, and the first probe that gets
// through brings a poll at once: a server that comes back is seen within one interval.
class PollCycle : public QObject
{
    Q_OBJECT
public:
    static constexpr int intervalMs = 2000;

    struct Timing
    {
        int intervalMs = PollCycle::intervalMs;
        int timeoutMs = 10000;    // a poll still running this long counts as failed
        int maxBackoffMs = 30000; // after failures the interval doubles up to this
        int probeTimeoutMs = 1500; // a TCP connection to the server that takes longer counts as none
    };

    PollCycle(DatabaseLink& db, const SessionState& session, QObject* parent = nullptr);
    void setTiming(Timing timing);
    int currentIntervalMs() const { return m_timer.interval(); }

    // The poll timer's enabled state. Other windows pause the poll by disabling it and resume
    // it by enabling it; a poll already under way finishes, and re-arms only if enabled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isPolling() const { return m_polling; }

    // Runs one poll now (the main window's first read after login).
    void pollNow();
    // What the login's own statement read of `login`'s live state: the next pollNow() for that
    // account hands it on as its result instead of reading again.
    void offerFirstRead(const QString& login, const LiveReads::Live& live);

    QTimer& timer() { return m_timer; }

signals:
    void pollStarted();
    void polled(const PollResult& result);
    void pollFinished();

private:
    // A tick of the timer: polls, or stops the timer when nobody is logged in.
    void pollIfLoggedIn();
    void finishPoll(const PollResult& result);
    void probeServer();

    std::optional<std::pair<QString, PollResult>> m_firstRead; // for this login, offered by the login
    PollResult m_firstResult;
    QTimer m_handOnFirstRead;
    ServerProbe m_probe;
    qsizetype m_probedServer = 0;
    QTimer m_probeTimer;
    bool m_pollFromProbe = false;

    DatabaseLink& m_db;
    const SessionState& m_session;
    Timing m_timing;
    QTimer m_timer;
    QTimer m_watchdog;
    bool m_enabled = false;
    bool m_polling = false;
};
