#pragma once

#include "base/DeploymentConfig.h"
#include "cloud/LinkFigures.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A file for a support person: what this program is and runs on, how it is configured (every
// secret replaced), what it logged and read in this run, its database link's figures, the update
// cache and the local history's extent. Nothing in it can log in anywhere.
namespace Diagnostics {

// One poll as it was read.
struct PolledRecord
{
    QDateTime polledUtc;
    QString record;
    std::optional<QDateTime> reportUtc;
    bool ok = true;
    QString error;
};

// What the running program knows; snapshots taken on the GUI thread.
struct Snapshot
{
    DeploymentConfig config;
    QString login;                       // logged in now, or last on this computer
    QStringList logLines;
    QList<PolledRecord> records;         // oldest first
    std::optional<LinkFigures> link;     // absent without a database link (the command line)
    QString updateCacheFile;
    QString historyFile;
    QString bridgeStatusFile;            // what the bridge to home automation last said it was doing
};

struct Entry
{
    QString name;
    QByteArray content;
};

// What the command line knows without a session: the configuration, this run's log, the files of
// `login` (the account last logged in on this computer).
Snapshot withoutSession(const DeploymentConfig& config, const QString& login, const QString& historyFolder);

// Where the bridge to home automation keeps what it last did, in the per-user data folder.
QString bridgeStatusFile(const QString& dataFolder);

// The entries of the file. Reads files (configuration, cache, history): not on the GUI thread.
QList<Entry> collect(const Snapshot& snapshot);

// The configuration file's lines with the value of every key that holds a secret replaced and
// comments left out; section and other keys as written.
QString redactedConfig(const QString& iniText);

// A name ending in ".zip" (any case) is written as one ZIP file, replacing it; any other as a
// folder of plain text files. False with `error` set when it could not be written.
bool write(const QString& path, const QList<Entry>& entries, QString* error);

} // namespace Diagnostics
