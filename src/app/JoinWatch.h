#pragma once

#include "base/Bilingual.h"

#include <QDateTime>
#include <QObject>

#include <optional>

class Clock;
class Settings;
struct PollResult;

// After the unit has taken the home Wi-Fi's credentials, whether it really joined that network is
// known only from the cloud: its report time moves past the moment it was given them. The moment
// is kept per account in the user's settings, so a restart of the program, or logging in later,
// goes on waiting. The wait counts from the first poll after the host has left the unit's
// configuration network (told by setHostOnConfigNetwork; right after provisioning it is on it); a
// unit that has not reported within `adviseAfterMs` of that gets the checklist once. Everything is
// judged on the polls, with the injected clock. The moment is kept in the server's clock, the one
// the unit's report times are written in: each poll says how far it is from this computer's.
class JoinWatch : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int adviseAfterMs = 5 * 60 * 1000;
    };

    JoinWatch(Settings& settings, const Clock& clock, QObject* parent = nullptr);
    void setTiming(Timing timing) { m_timing = timing; }

    // The unit of `login` accepted the credentials of `ssid` now.
    void provisioned(const QString& login, const QString& ssid);
    // The account logged in: a provisioning it still waits for is watched again.
    void loggedIn(const QString& login);
    // Logged out: nothing is watched until the next login (the stored moment stays).
    void stop();
    // Every poll of the logged-in account.
    void pollFinished(const PollResult& result);
    // What the host's Wi-Fi query answered: until it is off the configuration network again, a
    // poll says nothing of the unit's join.
    void setHostOnConfigNetwork(bool on) { m_hostOnConfigNetwork = on; }
    bool hostOnConfigNetwork() const { return m_hostOnConfigNetwork; }

    bool isWaiting() const { return m_pending.has_value(); }

    static Bilingual joinedMessage(const QString& ssid);
    static Bilingual notJoinedStatus(const QString& ssid);
    static Bilingual adviceMessage(const QString& ssid);

signals:
    void joined(const QString& ssid);
    void notJoined(const QString& ssid);

private:
    struct Pending
    {
        QDateTime provisionedUtc;
        QString ssid;
        std::optional<QDateTime> reportBeforeUtc; // the newest report seen before it, if any
    };
    void store(const QString& login, const std::optional<Pending>& pending);
    std::optional<Pending> stored(const QString& login);

    Settings& m_settings;
    const Clock& m_clock;
    Timing m_timing;
    QString m_login;
    std::optional<Pending> m_pending;
    std::optional<QDateTime> m_lastReportUtc; // of this login, as the polls read it
    std::optional<QDateTime> m_backOnlineUtc; // the first poll that reached the cloud since
    qint64 m_serverAheadMs = 0;                // the server's clock less this computer's, at the last poll
    bool m_advised = false;
    bool m_hostOnConfigNetwork = false;
};
