/*
 * Turns flat key/value settings into a checked BridgeConfig, and reads a password out of a file.
 * from() does not stop at the first fault: it goes through the settings to the end and gathers
 * problems and warnings in both languages, so they can be shown together. Order matters inside it:
 * TLS is settled before the port, whose default depends on it, and both topic prefixes are read
 * before they are compared. A refused port or prefix leaves the default in place, so the result is
 * meaningful only while problems is empty.
 */
#include "home/BridgeConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>

namespace {

Bilingual said(const QString& pl, const QString& en)
{
    return {pl, en};
}

// A topic prefix: levels of letters, digits, '-', '_' and '.', separated by single '/'; no
// wildcard, nothing that makes an empty level.
bool isTopicPrefix(const QString& prefix)
{
    // "home/unit-1" matches; "/home", "home/", "home//x" and "home/+" do not. The character class
    // also shuts out '#', the other MQTT wildcard, and spaces.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9._-]+(/[A-Za-z0-9._-]+)*$"));
    return form.match(prefix).hasMatch();
}

} // namespace

BridgeConfig BridgeConfig::from(const QHash<QString, QString>& values)
{
    BridgeConfig c;
    // Keys have the form "section/name". A missing key gives an empty string, so a setting left
    // out and one left blank are treated alike.
    const auto value = [&](const char* key) { return values.value(QString::fromLatin1(key)); };

    c.broker.host = value("mqtt/host");
    if (c.broker.host.isEmpty())
        c.problems << said(QStringLiteral("[mqtt] host nie jest podany: bez brokera most nie ma dokąd publikować."),
                           QStringLiteral("[mqtt] host is not set: without a broker the bridge has nowhere to publish."));

    // The words are compared exactly, case included: "Off" or "no" is a problem, not a guess, so a
    // mistyped value cannot quietly turn encryption off.
    const QString tls = value("mqtt/tls");
    if (tls.isEmpty() || tls == QLatin1String("required")) {
        c.broker.tls = true;
        if (tls.isEmpty())
            c.warnings << said(QStringLiteral("[mqtt] tls nie jest podane: połączenie z brokerem jest szyfrowane, a jego certyfikat sprawdzany, jak przy tls=required."),
                               QStringLiteral("[mqtt] tls is not set: the link to the broker is encrypted and its certificate checked, as with tls=required."));
    } else if (tls == QLatin1String("off")) {
        c.broker.tls = false;
        c.warnings << said(QStringLiteral("[mqtt] tls=off: hasło brokera i polecenia dla centrali idą otwartym tekstem."),
                           QStringLiteral("[mqtt] tls=off: the broker's password and the unit's commands travel in clear."));
    } else {
        c.problems << said(QStringLiteral("[mqtt] tls musi być \"required\" albo \"off\", a jest \"%1\".").arg(tls),
                           QStringLiteral("[mqtt] tls must be \"required\" or \"off\", not \"%1\".").arg(tls));
    }
    // The usual MQTT ports with and without TLS. Set before the configured port is looked at, so
    // it stands when none is given.
    c.broker.port = c.broker.tls ? 8883 : 1883;
    if (const QString port = value("mqtt/port"); !port.isEmpty()) {
        bool ok = false;
        const int p = port.toInt(&ok);
        // Accepts 1 to 65535. Text such as "1883x" fails in toInt(), while "0" and "65536" convert
        // but fall outside the range.
        if (ok && p > 0 && p < 65536)
            c.broker.port = p;
        else
            c.problems << said(QStringLiteral("[mqtt] port \"%1\" nie jest numerem portu.").arg(port),
                               QStringLiteral("[mqtt] port \"%1\" is not a port number.").arg(port));
    }
    c.broker.ca = value("mqtt/ca");
    if (!c.broker.ca.isEmpty() && !QFileInfo(c.broker.ca).isReadable())
        c.problems << said(QStringLiteral("[mqtt] ca wskazuje plik, którego nie można odczytać: %1").arg(c.broker.ca),
                           QStringLiteral("[mqtt] ca names a file that cannot be read: %1").arg(c.broker.ca));
    c.broker.user = value("mqtt/user");
    c.brokerPasswordFile = value("mqtt/password_file");
    // Tested with contains(), so the key is refused even when its value is blank.
    if (values.contains(QStringLiteral("mqtt/password")))
        c.problems << said(QStringLiteral("[mqtt] password: hasło brokera nie jest trzymane w pliku konfiguracji; zapisz je poleceniem "
                                          "vantorel --bridge --remember-broker-password albo podaj password_file=."),
                           QStringLiteral("[mqtt] password: the broker's password is not kept in the configuration file; store it with "
                                          "vantorel --bridge --remember-broker-password, or give password_file=."));
    c.broker.clientId = value("mqtt/client_id");
    // A broker drops a connected client when another arrives with the same id; the host name keeps
    // bridges on different computers apart.
    if (c.broker.clientId.isEmpty())
        c.broker.clientId = QStringLiteral("vantorel-bridge-") + QHostInfo::localHostName();

    for (auto [key, target] : {std::pair{"mqtt/topic_prefix", &c.topics.base}, std::pair{"mqtt/discovery_prefix", &c.topics.discovery}}) {
        const QString prefix = value(key);
        if (prefix.isEmpty())
            continue;
        // Written through the pointer only when valid, so an unset or refused prefix keeps the
        // default from Topics.
        if (isTopicPrefix(prefix))
            *target = prefix;
        else
            c.problems << said(QStringLiteral("[%1] \"%2\" nie jest przedrostkiem tematów: tylko litery, cyfry, '.', '-', '_' i pojedyncze '/'.")
                                   .arg(QString::fromLatin1(key).replace(u'/', QStringLiteral("] ")), prefix),
                               QStringLiteral("[%1] \"%2\" is not a topic prefix: only letters, digits, '.', '-', '_' and single '/'.")
                                   .arg(QString::fromLatin1(key).replace(u'/', QStringLiteral("] ")), prefix));
    }
    // Compared after defaults are applied, which also catches one prefix set to the other's
    // default.
    if (c.topics.base == c.topics.discovery)
        c.problems << said(QStringLiteral("[mqtt] topic_prefix i discovery_prefix muszą się różnić."),
                           QStringLiteral("[mqtt] topic_prefix and discovery_prefix must differ."));

    c.login = value("bridge/login");
    c.passwordFile = value("bridge/password_file");
    return c;
}

QString BridgeConfig::brokerSecretKey() const
{
    // User "ha" on host "broker" at port 8883 gives "mqtt:ha@broker:8883". Changing any of the
    // three leads to a different keychain entry, so the password has to be stored again.
    return QStringLiteral("mqtt:%1@%2:%3").arg(broker.user, broker.host).arg(broker.port);
}

std::optional<QString> readPasswordFile(const QString& path, Bilingual* problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = {QStringLiteral("Nie można odczytać pliku hasła %1.").arg(path), QStringLiteral("The password file %1 cannot be read.").arg(path)};
        return std::nullopt;
    }
#ifndef Q_OS_WIN
    // Any group or other read or write bit refuses the file: mode 0640 fails, 0600 and 0400 pass.
    // Left out on Windows, where these flags do not by default reflect the file's access list.
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
        *problem = {QStringLiteral("Plik hasła %1 mogą czytać lub zmieniać inni użytkownicy tego komputera; pozwól tylko właścicielowi (chmod 600).").arg(path),
                    QStringLiteral("The password file %1 can be read or changed by other users of this computer; allow only its owner (chmod 600).").arg(path)};
        return std::nullopt;
    }
#endif
    QString line = QString::fromUtf8(file.readLine(4096));
    // Only line ends are cut, so "secret\r\n" becomes "secret"; spaces stay, as they may belong to
    // the password.
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    if (line.isEmpty()) {
        *problem = {QStringLiteral("Plik hasła %1 jest pusty.").arg(path), QStringLiteral("The password file %1 is empty.").arg(path)};
        return std::nullopt;
    }
    return line;
}
