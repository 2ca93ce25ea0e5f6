#pragma once

#include "base/Bilingual.h"
#include "home/HomeAssistant.h"
#include "home/MqttClient.h"

#include <QHash>
#include <QList>
#include <QString>

// The bridge's settings: the [mqtt] section (the broker, and the topics it publishes under) and
// the [bridge] section (whose account it logs in with), checked. Passwords are never written in
// the file itself: the keychain holds them, or, for a service with no desktop session, a file
// only its user may read.
struct BridgeConfig
{
    MqttEndpoint broker;           // its password filled in later (file or keychain)
    QString brokerPasswordFile;    // [mqtt] password_file
    HomeAssistant::Topics topics;
    QString login;                 // [bridge] login; empty: the account the program logged in to last
    QString passwordFile;          // [bridge] password_file; empty: the keychain
    QList<Bilingual> problems;     // each one stops the bridge
    QList<Bilingual> warnings;     // said at start

    static BridgeConfig from(const QHash<QString, QString>& values);
    // Where the keychain keeps the broker's password.
    QString brokerSecretKey() const;
};

// The first line of a password file, which must be readable by its owner only; nullopt with
// `problem` otherwise.
std::optional<QString> readPasswordFile(const QString& path, Bilingual* problem);
