/*
 * Finds the configuration file, turns it into a DeploymentConfig and words for the user what is
 * wrong with it. defaultPath() picks the file; load() has readRaw() split it into plain texts and
 * then converts these field by field. A bad value does not stop the loading: it adds to problems
 * or warnings in the returned object, so one run names them all. A missing file also yields an
 * object, with its fields at their defaults, so callers have to look at problems. problemMessage()
 * builds its text from problems and searched, and leaves warnings out.
 */
#include "base/DeploymentConfig.h"
#include "base/IniLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

QString DeploymentConfig::defaultPath()
{
    // The variable's path is taken as it is, even when no such file exists; load() then reports
    // that, and the usual places are not tried.
    const QString fromEnv = qEnvironmentVariable("VANTOREL_CONFIG");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // The user's own file, then the computer's (/etc/xdg on Linux), then one beside the program
    // (a build tree, a Windows installation). None yet: the user's, which a message then names.
    const QStringList places = searchPaths();
    // The first file that exists is used alone; values from the later places are not merged in.
    for (const QString& place : places)
        if (QFileInfo::exists(place))
            return place;
    // The list cannot be empty, because searchPaths() always adds the program's own folder.
    return places.constFirst();
}

QStringList DeploymentConfig::searchPaths()
{
    QStringList places;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        places << QDir(folder).filePath(QStringLiteral("Vantorel/vantorel.ini"));
    places << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantorel.ini"));
    places.removeDuplicates();
    return places;
}

namespace {

// "h1:p1, h2, [::1]:p3": each server of a cluster, with [database] port where none is given.
QList<DatabaseNode> databaseNodes(const QString& list, int defaultPort, QString& problem)
{
    QList<DatabaseNode> nodes;
    for (const QString& part : list.split(u',')) {
        const QString item = part.trimmed();
        // The whole item is the host and the default port applies until a port is found. With
        // default 3306, "h1:3307, h2" gives h1 on 3307 and h2 on 3306.
        DatabaseNode node{item, defaultPort};
        qsizetype colon = item.lastIndexOf(u':');
        // In "[::1]:3307" the "]:" is at 4, so the colon is at 5: the host is "[::1]" and the port
        // 3307. An address without brackets, such as fe80::1, has several colons, none of which
        // can be told to start a port, so all of it is the host.
        if (item.startsWith(u'[')) // an IPv6 address, its port after the bracket
            colon = item.indexOf(QLatin1String("]:")) >= 0 ? item.indexOf(QLatin1String("]:")) + 1 : -1;
        else if (item.count(u':') > 1)
            colon = -1;
        if (colon >= 0) {
            bool ok = false;
            node.port = item.mid(colon + 1).toInt(&ok);
            node.host = item.left(colon);
            // An emptied host marks the item as bad for the check below; "h1:abc" and "h1:70000"
            // both end there.
            if (!ok || node.port <= 0 || node.port > 65535)
                node.host.clear();
        }
        // Brackets only set the address apart from the port, so "[::1]" is kept as "::1", with or
        // without a port after it.
        if (node.host.startsWith(u'[') && node.host.endsWith(u']'))
            node.host = node.host.mid(1, node.host.size() - 2);
        // Also reached by an empty item, as after the last comma in "h1,". One bad item discards
        // the whole list, so nodes is either complete or empty.
        if (node.host.isEmpty()) {
            problem = QStringLiteral("database/host: \"%1\" is not a server (host or host:port)").arg(item);
            return {};
        }
        nodes << node;
    }
    return nodes;
}

struct RawValue
{
    QString text;
    bool outerSpaces = false; // unquoted, with spaces or tabs before or after it (not part of it)
};

// The file's values as written: "section/key" -> the text after '=', trimmed at both ends, or,
// when it stands in double quotes, exactly what is between them (spaces at its ends kept). No
// other conversion (a ',' in a password stays a ',', a backslash stays a backslash). Lines that
// are neither a section, a comment nor key=value are reported by number.
QHash<QString, RawValue> readRaw(const QByteArray& content, QStringList& unreadable)
{
    QHash<QString, RawValue> values;
    for (const IniLine& line : IniLine::read(QString::fromUtf8(content))) {
        if (line.kind == IniLine::Kind::Unreadable)
            unreadable << QStringLiteral("line %1 is not key=value").arg(line.number);
        if (line.kind != IniLine::Kind::Value)
            continue;
        const QString raw = line.rawValue;
        const QString trimmed = raw.trimmed();
        RawValue value;
        // The size check keeps a lone quote character as text, since it both starts and ends with
        // a quote. A pair of quotes with nothing between them gives an empty text.
        if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"')) {
            value.text = trimmed.mid(1, trimmed.size() - 2);
        } else {
            value.text = trimmed;
            // For " abc" the text is "abc" and the flag is set; a value of nothing but spaces
            // becomes empty without the flag.
            value.outerSpaces = !trimmed.isEmpty() && trimmed != raw;
        }
        // When a key occurs twice in a section, the later line replaces the earlier one.
        values.insert(line.section + u'/' + line.key, value);
    }
    return values;
}

} // namespace

DeploymentConfig DeploymentConfig::load(const QString& path)
{
    DeploymentConfig cfg;
    cfg.path = path;
    QFile file(path);
    if (!file.exists()) {
        cfg.problems << QStringLiteral("the file does not exist");
        // Only a path from the usual search gets the list; for a missing file named elsewhere,
        // searched stays empty and the message names that one path.
        if (const QStringList places = searchPaths(); places.contains(path))
            cfg.searched = places; // looked for in each: the message names them all
        return cfg;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        cfg.problems << QStringLiteral("the file cannot be read");
        return cfg;
    }
    QStringList unreadable;
    const QHash<QString, RawValue> values = readRaw(file.readAll(), unreadable);
    cfg.problems << unreadable;
    QHash<QString, QString> ini;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        ini.insert(it.key(), it.value().text);
        // The mqtt/ and bridge/ values are passed on as text, unchecked here.
        if (it.key().startsWith(QLatin1String("mqtt/")) || it.key().startsWith(QLatin1String("bridge/")))
            cfg.homeAutomation.insert(it.key(), it.value().text);
    }
    // A password's spaces may be meant: the ones at its ends are not taken, and that is said.
    for (const char* key : {"database/password", "ftp/password"}) {
        // A missing key gives a default RawValue, whose flag is false, so nothing is said about a
        // password that is not there.
        if (values.value(QString::fromLatin1(key)).outerSpaces)
            cfg.warnings << QStringLiteral("%1 has spaces at its start or end, which are not part of it; to keep them, write the "
                                           "value in double quotes (password=\"  like this  \").")
                                .arg(QString::fromLatin1(key));
    }

    // Only an absent key leaves the field at its default, and is a problem if required. A key
    // written with an empty value counts as present and empties the field.
    auto text = [&](const char* key, QString& out, bool required) {
        const QString k = QString::fromLatin1(key);
        if (ini.contains(k))
            out = ini.value(k);
        else if (required)
            cfg.problems << QStringLiteral("%1 is missing").arg(k);
    };
    // An absent key keeps the default port. 0, 65536 or "abc" is reported and keeps it as well, so
    // the field never takes a number outside 1 to 65535 from the file.
    auto number = [&](const char* key, int& out) {
        const QString k = QString::fromLatin1(key);
        if (!ini.contains(k))
            return;
        bool ok = false;
        const int v = ini.value(k).toInt(&ok);
        if (ok && v > 0 && v < 65536)
            out = v;
        else
            cfg.problems << QStringLiteral("%1 is not a port number").arg(k);
    };

    // Read into a local text first, because an empty value counts as shared just as a missing key
    // does.
    QString accounts;
    text("database/accounts", accounts, false);
    if (accounts.isEmpty() || accounts == QLatin1String("shared"))
        cfg.database.accounts = AccountMode::Shared;
    else if (accounts == QLatin1String("own"))
        cfg.database.accounts = AccountMode::Own;
    else
        cfg.problems << QStringLiteral("database/accounts is neither \"shared\" nor \"own\"");
    text("database/host", cfg.database.host, true);
    number("database/port", cfg.database.port);
    // A single "db:3307" also comes through here and becomes a list of one. The port must have
    // been read before this, as it is the default for the items that name none.
    if (cfg.database.host.contains(u',') || cfg.database.host.contains(u':')) {
        QString problem;
        cfg.database.nodes = databaseNodes(cfg.database.host, cfg.database.port, problem);
        if (!problem.isEmpty())
            cfg.problems << problem;
        else {
            // The list has at least one node when no problem was set, so constFirst() is valid.
            // host and port then name the first server instead of holding the text of the list.
            cfg.database.host = cfg.database.nodes.constFirst().host;
            cfg.database.port = cfg.database.nodes.constFirst().port;
        }
    }
    text("database/socket", cfg.database.socket, false);
    // Any host with a port fills nodes, so a socket beside "db:3307" is reported as well.
    if (!cfg.database.socket.isEmpty() && !cfg.database.nodes.isEmpty())
        cfg.problems << QStringLiteral("database/socket names one server on this computer, database/host a list");
    text("database/name", cfg.database.name, true);
    text("database/user", cfg.database.user, true);
    text("database/password", cfg.database.password, true);
    text("device/host", cfg.device.host, false);
    number("device/port", cfg.device.port);
    text("wifi/ssid", cfg.wifi.ssid, false);
    text("wifi/ssid_file", cfg.wifi.ssidFile, false);
    // Encryption: verified TLS unless the file turns it off in so many words; what the link is,
    // when the file does not say "required", is said at start.
    auto tls = [&](const char* section, TlsMode& mode, QString& ca) {
        const QString key = QString::fromLatin1(section) + QStringLiteral("/tls");
        const QString value = ini.value(key);
        const QString name = QString::fromLatin1(section);
        // Set before the value is looked at, so that only the exact text "off" leaves the link
        // unencrypted. A misspelling, "OFF" or an empty value is reported as a problem and the
        // mode stays Required.
        mode = TlsMode::Required;
        if (!ini.contains(key)) {
            cfg.warnings << QStringLiteral("[%1] tls is not set: the link to the server is encrypted and refused when the server's "
                                           "certificate does not verify, as with tls=required.")
                                .arg(name);
        } else if (value == QLatin1String("preferred")) {
            cfg.warnings << QStringLiteral("[%1] tls=preferred is taken as tls=required: a link that may fall back to clear or take any "
                                           "certificate would hand the password to whoever is on the way.")
                                .arg(name);
        } else if (value == QLatin1String("off")) {
            mode = TlsMode::Off;
            cfg.warnings << QStringLiteral("[%1] tls=off: the link to the server is in clear; passwords and data can be read and changed "
                                           "on the way.")
                                .arg(name);
        } else if (value != QLatin1String("required")) {
            cfg.problems << QStringLiteral("%1 is neither \"required\" nor \"off\"").arg(key);
        }
        const QString caKey = name + QStringLiteral("/ca");
        ca = ini.value(caKey);
        // Checked whatever the mode is, so an unreadable certificate file is a problem even with
        // tls=off.
        if (!ca.isEmpty() && !QFileInfo(ca).isReadable())
            cfg.problems << QStringLiteral("%1 names a file that cannot be read: %2").arg(caKey, ca);
    };
    tls("database", cfg.database.tls, cfg.database.ca);
    text("ftp/host", cfg.ftp.host, false);
    number("ftp/port", cfg.ftp.port);
    text("ftp/user", cfg.ftp.user, false);
    text("ftp/password", cfg.ftp.password, false);
    // Without an FTP host there is no link to speak of, and a file with no [ftp] section gets no
    // warning about its tls.
    if (!cfg.ftp.host.isEmpty())
        tls("ftp", cfg.ftp.tls, cfg.ftp.ca);
    text("update/publisher_key", cfg.update.publisherKey, false);
    text("update/folder", cfg.update.folder, false);

#ifndef Q_OS_WIN
    // The file holds the servers' passwords: other users of the machine should not read it.
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        cfg.warnings << QStringLiteral("The configuration file %1 holds server passwords and can be read by other users of "
                                       "this computer; allow only its owner to read it (chmod 600).")
                            .arg(QDir::toNativeSeparators(path));
#endif
    return cfg;
}

QString DeploymentConfig::problemMessage(Language language) const
{
    // Empty text means that there is nothing to tell; a configuration with warnings alone counts
    // as such.
    if (problems.isEmpty())
        return {};
    const Bilingual consequence{QStringLiteral("Baza danych w chmurze jest nieosiągalna; funkcje lokalne działają."),
                                QStringLiteral("The cloud database cannot be reached; local functions still work.")};
    // searched is filled only when the file was missing from one of the usual places, so here the
    // user is told where a file may be put.
    if (!searched.isEmpty()) {
        QStringList places;
        for (const QString& place : searched)
            places << QStringLiteral("  ") + QDir::toNativeSeparators(place);
        const QString list = places.join(u'\n');
        return Bilingual{QStringLiteral("Nie znaleziono pliku konfiguracji vantorel.ini. Szukano w:\n%1\n").arg(list),
                         QStringLiteral("No configuration file vantorel.ini was found. Looked in:\n%1\n").arg(list)}
                   .in(language)
               + consequence.in(language);
    }
    // Both texts go in through one arg() call, which replaces the markers in a single pass: a path
    // that itself contains "%2" is left as it is. Two calls in a row would put the problems into
    // the path.
    return Bilingual{QStringLiteral("Plik konfiguracji %1 jest niekompletny: %2.\n"), QStringLiteral("The configuration file %1 is incomplete: %2.\n")}
               .in(language)
               .arg(QDir::toNativeSeparators(path), problems.join(QStringLiteral("; ")))
           + consequence.in(language);
}
