#include "app/JoinWatch.h"

#include "app/PollCycle.h"
#include "app/Settings.h"
#include "base/Clock.h"

namespace {

// A provisioning the unit never confirmed is forgotten after a day: by then the owner has either
// configured it again or knows why it is off, and the checklist would only repeat at every login.
constexpr qint64 forgetAfterSeconds = 24 * 60 * 60;

// Per account; the login in hex, since a login may hold characters the settings store reads as a
// path ("/") or that the registry keys do not keep apart.
QString keyFor(const QString& login)
{
    return QStringLiteral("PendingWifiJoin/") + QString::fromLatin1(login.toUtf8().toHex());
}

QString quoted(const QString& ssid, Language language)
{
    return language == Language::Polish ? u'„' + ssid + u'”' : u'“' + ssid + u'”';
}

} // namespace

JoinWatch::JoinWatch(Settings& settings, const Clock& clock, QObject* parent)
    : QObject(parent), m_settings(settings), m_clock(clock)
{
}

void JoinWatch::provisioned(const QString& login, const QString& ssid)
{
    if (login.isEmpty()) // nobody logged in: there is no account whose reports would tell
        return;
    if (login != m_login) {
        stop();
        m_login = login;
    }
    // Now, in the server's clock.
    m_pending = Pending{m_clock.nowUtc().addMSecs(m_serverAheadMs), ssid, m_lastReportUtc};
    m_backOnlineUtc.reset();
    m_advised = false;
    m_hostOnConfigNetwork = true; // the credentials went over it
    store(login, m_pending);
}

void JoinWatch::loggedIn(const QString& login)
{
    stop();
    m_login = login;
    m_pending = stored(login);
    if (m_pending && m_pending->provisionedUtc.secsTo(m_clock.nowUtc()) > forgetAfterSeconds) {
        m_pending.reset();
        store(login, std::nullopt);
    }
}

void JoinWatch::stop()
{
    m_login.clear();
    m_pending.reset();
    m_lastReportUtc.reset();
    m_backOnlineUtc.reset();
    m_advised = false;
    m_hostOnConfigNetwork = false;
}

void JoinWatch::pollFinished(const PollResult& result)
{
    if (m_login.isEmpty() || !result.ok)
        return;
    if (result.serverNowUtc)
        m_serverAheadMs = m_clock.nowUtc().msecsTo(*result.serverNowUtc);
    if (result.reportUtc && (!m_lastReportUtc || *result.reportUtc > *m_lastReportUtc))
        m_lastReportUtc = result.reportUtc;
    if (!m_pending || m_hostOnConfigNetwork)
        return;
    const QDateTime now = m_clock.nowUtc();
    if (!m_backOnlineUtc)
        m_backOnlineUtc = now;
    // Newer than the moment (both of the server's clock), and newer than what was already there.
    const auto& report = result.reportUtc;
    if (report && *report > m_pending->provisionedUtc
        && (!m_pending->reportBeforeUtc || *report > *m_pending->reportBeforeUtc)) {
        const QString ssid = m_pending->ssid;
        m_pending.reset();
        store(m_login, std::nullopt);
        emit joined(ssid);
        return;
    }
    if (!m_advised && m_backOnlineUtc->msecsTo(now) >= m_timing.adviseAfterMs) {
        m_advised = true; // once; a late report still confirms the join
        emit notJoined(m_pending->ssid);
    }
}

Bilingual JoinWatch::joinedMessage(const QString& ssid)
{
    return {QStringLiteral("Centrala połączyła się z siecią %1 i wysyła dane.").arg(quoted(ssid, Language::Polish)),
            QStringLiteral("The unit joined the network %1 and is sending data.").arg(quoted(ssid, Language::English))};
}

Bilingual JoinWatch::notJoinedStatus(const QString& ssid)
{
    return {QStringLiteral("Centrala nie połączyła się z siecią %1.").arg(quoted(ssid, Language::Polish)),
            QStringLiteral("The unit has not joined the network %1.").arg(quoted(ssid, Language::English))};
}

Bilingual JoinWatch::adviceMessage(const QString& ssid)
{
    return {QStringLiteral("Od konfiguracji sieci %1 centrala nie wysłała danych. Sprawdź po kolei:\n"
                           "1. hasło sieci domowej (centrala dostała dokładnie to, które wpisano),\n"
                           "2. czy sieć pracuje w paśmie 2,4 GHz,\n"
                           "3. odległość centrali od routera,\n"
                           "4. a potem powtórz konfigurację.\n\n"
                           "Otworzyć teraz kroki konfiguracji?")
                .arg(quoted(ssid, Language::Polish)),
            QStringLiteral("The unit has sent no data since it was given the network %1. Check, in order:\n"
                           "1. the home network's password (the unit got exactly the one typed),\n"
                           "2. that the network works on 2.4 GHz,\n"
                           "3. the distance between the unit and the router,\n"
                           "4. then repeat the configuration.\n\n"
                           "Open the configuration steps now?")
                .arg(quoted(ssid, Language::English))};
}

void JoinWatch::store(const QString& login, const std::optional<Pending>& pending)
{
    QSettings& s = m_settings.store();
    if (!pending) {
        s.remove(keyFor(login));
        return;
    }
    s.setValue(keyFor(login),
               QStringList{pending->provisionedUtc.toString(Qt::ISODateWithMs), pending->ssid,
                           pending->reportBeforeUtc ? pending->reportBeforeUtc->toString(Qt::ISODate) : QString()});
}

std::optional<JoinWatch::Pending> JoinWatch::stored(const QString& login)
{
    const QStringList fields = m_settings.store().value(keyFor(login)).toStringList();
    if (fields.size() != 3)
        return std::nullopt;
    Pending p{QDateTime::fromString(fields.at(0), Qt::ISODateWithMs), fields.at(1), std::nullopt};
    if (!p.provisionedUtc.isValid())
        return std::nullopt;
    p.provisionedUtc = p.provisionedUtc.toUTC();
    const QDateTime before = QDateTime::fromString(fields.at(2), Qt::ISODate);
    if (before.isValid())
        p.reportBeforeUtc = before.toUTC();
    return p;
}
