#include "base/DeploymentConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

QString DeploymentConfig::defaultPath()
{
    const QString fromEnv = qEnvironmentVariable("VANTOREL_CONFIG");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantorel.ini"));
}

DeploymentConfig DeploymentConfig::load(const QString& path)
{
    DeploymentConfig cfg;
    cfg.path = path;
    if (!QFileInfo::exists(path)) {
        cfg.problems << QStringLiteral("the file does not exist");
        return cfg;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        cfg.problems << QStringLiteral("the file cannot be read");
        return cfg;
    }

    auto text = [&](const char* key, QString& out, bool required) {
        const QString k = QString::fromLatin1(key);
        if (ini.contains(k))
            out = ini.value(k).toString();
        else if (required)
            cfg.problems << QStringLiteral("%1 is missing").arg(k);
    };
    auto number = [&](const char* key, int& out) {
        const QString k = QString::fromLatin1(key);
        if (!ini.contains(k))
            return;
        bool ok = false;
        const int v = ini.value(k).toString().trimmed().toInt(&ok);
        if (ok && v > 0 && v < 65536)
            out = v;
        else
            cfg.problems << QStringLiteral("%1 is not a port number").arg(k);
    };

    text("database/host", cfg.database.host, true);
    number("database/port", cfg.database.port);
    text("database/name", cfg.database.name, true);
    text("database/user", cfg.database.user, true);
    text("database/password", cfg.database.password, true);
    text("device/host", cfg.device.host, false);
    number("device/port", cfg.device.port);
    text("wifi/ssid", cfg.wifi.ssid, false);
    text("wifi/ssid_file", cfg.wifi.ssidFile, false);
    text("ftp/host", cfg.ftp.host, false);
    number("ftp/port", cfg.ftp.port);
    text("ftp/user", cfg.ftp.user, false);
    text("ftp/password", cfg.ftp.password, false);
    text("update/publisher_key", cfg.update.publisherKey, false);
    text("update/folder", cfg.update.folder, false);
    return cfg;
}

QString DeploymentConfig::problemMessage() const
{
    if (problems.isEmpty())
        return {};
    return QStringLiteral("The configuration file %1 is incomplete: %2.\n"
                          "The cloud database cannot be reached; local functions still work.")
        .arg(QDir::toNativeSeparators(path), problems.join(QStringLiteral("; ")));
}
