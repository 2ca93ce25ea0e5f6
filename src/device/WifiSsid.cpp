#include "device/WifiSsid.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace WifiSsid {

QString parseNetsh(const QString& output)
{
    static const QRegularExpression ssidLine(QStringLiteral("^\\s*SSID\\s*:\\s*(.+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& rawLine : output.split(u'\n')) {
        const QString line = rawLine.endsWith(u'\r') ? rawLine.chopped(1) : rawLine;
        if (line.toLower().contains(QLatin1String("network shell commands need location permission")))
            return locationOff;
        if (line.contains(QLatin1String("BSSID")))
            continue;
        // The pattern splits at the first colon and takes the rest of the line, so "SSID : a:b"
        // gives "a:b".
        const auto m = ssidLine.match(line);
        if (m.hasMatch())
            return m.captured(1).trimmed();
    }
    return {};
}

QString parseNmcli(const QString& output)
{
    // Terse output: "yes:Name" for the network in use; ':' and '\' inside the name are escaped.
    for (const QString& line : output.split(u'\n')) {
        if (!line.startsWith(QLatin1String("yes:")))
            continue;
        QString name;
        const QString raw = line.mid(4).trimmed();
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // Drops the escaping backslash and takes the next character as it is: "a\:b" becomes
            // "a:b". A backslash at the very end has nothing to escape and is kept.
            if (raw.at(i) == u'\\' && i + 1 < raw.size())
                ++i;
            name += raw.at(i);
        }
        return name;
    }
    return {};
}

QString currentWifiSsid(const Source& source, int timeoutMs)
{
    if (!source.fixedAnswer.isEmpty())
        return source.fixedAnswer;
    if (!source.answerFile.isEmpty()) {
        QFile f(source.answerFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readLine()).trimmed();
    }

    QProcess query;
#ifdef Q_OS_WIN
    query.start(QStringLiteral("netsh"), {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("interfaces")});
#else
    query.start(QStringLiteral("nmcli"), {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("ACTIVE,SSID"),
                                          QStringLiteral("device"), QStringLiteral("wifi"), QStringLiteral("list"),
                                          QStringLiteral("--rescan"), QStringLiteral("no")});
#endif
    if (!query.waitForStarted(timeoutMs))
        return {};
    if (!query.waitForFinished(timeoutMs)) {
        query.kill(); // a hung query must not hold anything up
        query.waitForFinished(1000);
        return {};
    }
    const QString output = QString::fromLocal8Bit(query.readAllStandardOutput());
#ifdef Q_OS_WIN
    return parseNetsh(output);
#else
    return parseNmcli(output);
#endif
}

} // namespace WifiSsid
