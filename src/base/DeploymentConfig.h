#pragma once

#include "base/Bilingual.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Who the program is to the cloud database. Shared: one account of the deployment for every
// client, the login checked against the stored hash. Own: every login is a database identity of
// its own that reaches only its rows; the deployment's account is then only the registrar.
enum class AccountMode { Shared, Own };

// Encryption of a link to a server. Required: TLS 1.2 or later with the server's certificate
// verified (against `ca`, or the system's trusted CAs), host name included; a server that offers
// no TLS, or a certificate that does not verify, is refused before anything of the login is sent.
// Off: in clear, only when the configuration says so in so many words. (A file without the key,
// and the older word "preferred", mean Required: a link that may fall back to clear, or take any
// certificate, hands the password, or what it is derived from, to whoever is on the path.)
enum class TlsMode { Required, Off };

// One server of the cloud database.
struct DatabaseNode
{
    QString host;
    int port = 3306;

    bool operator==(const DatabaseNode&) const = default;
};

struct DatabaseEndpoint
{
    QString host;     // the first server
    int port = 3306;
    // A server on this computer through its Unix socket ([database] socket=); otherwise TCP to
    // host:port, "localhost" included.
    QString socket;
    // A cluster: every server the link may use, in the order it tries them ([database] host= with
    // "h1:p1, h2:p2, h3:p3"). Empty: the one server above.
    QList<DatabaseNode> nodes;
    QString name;
    QString user;     // own accounts: the registrar's
    QString password;
    AccountMode accounts = AccountMode::Shared;
    TlsMode tls = TlsMode::Required;
    QString ca;       // a CA file the server's certificate must chain to; empty: the system's
    // Bounded waits, so a dead or stalled server gives an error instead of a worker stuck forever:
    // the connection with the server's greeting, and each answer.
    int connectTimeoutSeconds = 5;
    int readTimeoutSeconds = 10;

    bool operator==(const DatabaseEndpoint&) const = default;

    QList<DatabaseNode> servers() const { return nodes.isEmpty() ? QList<DatabaseNode>{{host, port}} : nodes; }
};

struct DeviceEndpoint
{
    QString host = QStringLiteral("192.168.185.1");
    int port = 80;
};

// Replaces the host's Wi-Fi query, so the demo and the tests can be on or off the unit's
// configuration network without touching the machine's Wi-Fi.
struct WifiOverride
{
    QString ssid;     // a fixed answer
    QString ssidFile; // a file whose first line is the answer, read at every query
};

struct FtpEndpoint
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    TlsMode tls = TlsMode::Required;
    QString ca;
};

// Where updates are kept and who may sign the application installer.
struct UpdateConfig
{
    QString publisherKey; // Ed25519 public key of the publisher, base64: installer and firmware images
    QString folder;       // cache file and images; empty: the per-user application data folder
};

// Where the program finds its servers. Read from one INI file, never compiled in:
// $VANTOREL_CONFIG if set, otherwise "vantorel.ini" beside the program.
struct DeploymentConfig
{
    DatabaseEndpoint database;
    DeviceEndpoint device;
    FtpEndpoint ftp;
    UpdateConfig update;
    WifiOverride wifi;
    // The [mqtt] and [bridge] sections as written ("mqtt/host" -> "broker.lan"), read only by the
    // bridge to home automation, which judges them itself: the window has no use for them.
    QHash<QString, QString> homeAutomation;
    QString path;       // the file that was read (or looked for)
    QStringList problems; // empty when the file is complete
    QStringList warnings; // said at start, but the file is used
    QStringList searched; // every place looked in, when none of them held a file

    bool isComplete() const { return problems.isEmpty(); }
    // One message for the user when the file is missing or incomplete; empty otherwise.
    QString problemMessage(Language language = Language::English) const;

    // $VANTOREL_CONFIG, else the first "Vantorel/vantorel.ini" of the user's and the computer's
    // configuration folders, else "vantorel.ini" beside the program.
    static QString defaultPath();
    static QStringList searchPaths(); // those places, in that order (not the variable)
    static DeploymentConfig load(const QString& path);
    static DeploymentConfig load() { return load(defaultPath()); }
};
