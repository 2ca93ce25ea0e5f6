/*
 * Gathers what support needs into named text entries and writes them as one ZIP file or as a
 * folder. A Snapshot goes into collect, which builds one text per subject, reading the
 * configuration, update cache, bridge status and history from disk as it goes. Secrets are taken
 * out in two passes: redactedConfig judges the configuration's lines by key name, then scrubbed
 * searches the text of each entry for the known values. write only stores the bytes it is given,
 * so the replacing has to be finished before it is called.
 */
#include "app/Diagnostics.h"

#include "home/BridgeConfig.h"

#include "app/SessionState.h"
#include "base/IniLines.h"
#include "base/Version.h"
#include "base/LogRing.h"
#include "firmware/UpdateService.h"
#include "history/HistoryStore.h"
#include "cloud/LiveData.h"
#include "history/HistoryDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

#include <zip.h>

namespace Diagnostics {
namespace {

const QString replaced = QStringLiteral("<replaced>");

// Passwords, keys and the user names that go with them (the registrar's, the FTP server's).
bool holdsSecret(const QString& key)
{
    // Matched anywhere in the name and in any case, so "FtpPassword" counts, and so does a
    // harmless "passive". A key added to the configuration under a name with none of these words
    // is shown as written.
    static const QRegularExpression secret(QStringLiteral("pass|secret|token|key|user|credential"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(key).hasMatch();
}

// The passwords and keys of the configuration, taken out wherever else they might show. (User
// names are left out of the configuration only, and out of a server's "access denied for user
// '…'", where a password typed into the login field would stand; elsewhere a common one would
// take out ordinary words.)
QStringList secretValues(const DeploymentConfig& c)
{
    QStringList values;
    // The values are taken from the parsed configuration, not from the file's text, so a secret
    // the program starts to read elsewhere has to be added to this list.
    for (const QString& v : {c.database.password, c.ftp.password, c.update.publisherKey}) {
        // Values under four characters are not searched for: replacing "on" everywhere would cut
        // letters out of ordinary words. The untrimmed form goes in first, so that a match takes
        // its surrounding spaces along, and the trimmed form then catches the rest.
        if (v.trimmed().size() >= 4)
            values << v << v.trimmed();
    }
    return values;
}

// Replaces by value, wherever in the text it stands, then handles the server's refusal message by
// its pattern. The value search is exact, upper and lower case included.
QByteArray scrubbed(QString text, const QStringList& secrets)
{
    for (const QString& s : secrets)
        text.replace(s, replaced);
    // The server quotes the name as it is, quotes included: up to the "'@'" of the host.
    static const QRegularExpression deniedUser(QStringLiteral("(for user )'.*?'@'"), QRegularExpression::CaseInsensitiveOption);
    // "denied for user 'anna'@'host'" becomes "denied for user '<replaced>'@'host'": the captured
    // words and the host stay, since they help to tell which server refused whom. The match is the
    // shortest one, so it ends at the first '@' between quotes.
    text.replace(deniedUser, QStringLiteral("\\1'") + replaced + QStringLiteral("'@'"));
    return text.toUtf8();
}

QString orNone(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

QString summary(const Snapshot& s)
{
    QStringList out;
    // QT_VERSION_STR is the version of the headers compiled against, while QLibraryInfo describes
    // the libraries loaded at run time; the two may differ, hence both lines.
    out << QStringLiteral("Vantorel %1").arg(SessionState::softwareVersion)
        << QStringLiteral("Built from commit %1 against Qt %2").arg(QStringLiteral(VANTOREL_BUILD_COMMIT), QStringLiteral(QT_VERSION_STR))
        << QStringLiteral("Qt libraries: %1").arg(QString::fromLatin1(QLibraryInfo::build()))
        << QStringLiteral("Running on %1, kernel %2 %3, CPU %4")
               .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture())
        << QStringLiteral("Written %1").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
        << QStringLiteral("Configuration file %1").arg(orNone(s.config.path))
        << QStringLiteral("Configuration problems: %1").arg(orNone(s.config.problems.join(QStringLiteral("; "))))
        << QStringLiteral("Account %1").arg(orNone(s.login));
    return out.join(u'\n') + u'\n';
}

QString decoded(const PolledRecord& r)
{
    // The order of the tests matters: a failed poll has an error to show in place of a record, and
    // a placeholder is named as such before the decoder gets to judge it.
    if (!r.ok)
        return QStringLiteral("poll failed: %1").arg(r.error);
    if (LiveRecord::isPlaceholder(r.record))
        return QStringLiteral("placeholder (the unit has not reported yet)");
    const LiveDecode d = LiveRecord::decode(r.record);
    if (d.status == LiveDecode::Status::NoData)
        return QStringLiteral("no data");
    if (d.status == LiveDecode::Status::Invalid)
        return QStringLiteral("cannot be read: %1").arg(d.error);
    // Reached only after NoData and Invalid have returned, so the values below come from a record
    // that was decoded.
    const LiveData& v = d.data;
    // An absent value is shown as "-", which keeps it apart from a measured 0.
    const auto opt = [](const std::optional<int>& x, const QString& unit) {
        return x ? QString::number(*x) + unit : QStringLiteral("-");
    };
    // Temperatures come in tenths of a degree: 215 is shown as "21.5 °C". The room temperature
    // further down is in whole degrees and goes through opt instead.
    const auto tenths = [](const std::optional<int>& x) {
        return x ? QString::number(*x / 10.0, 'f', 1) + QStringLiteral(" °C") : QStringLiteral("-");
    };
    QStringList parts{QStringLiteral("intake %1").arg(tenths(v.t1)), QStringLiteral("exhaust %1").arg(tenths(v.t2)),
                      QStringLiteral("supply %1").arg(tenths(v.t3)), QStringLiteral("extract %1").arg(tenths(v.t4)),
                      QStringLiteral("recovery %1").arg(opt(v.recoveryPercent, QStringLiteral(" %"))),
                      QStringLiteral("fans in/out %1/%2").arg(opt(v.fanInPercent, QStringLiteral(" %")), opt(v.fanOutPercent, QStringLiteral(" %"))),
                      QStringLiteral("mode %1").arg(opt(v.mode, {}))};
    // Without this group the four parts are left out altogether, rather than shown as "-".
    if (v.io) {
        parts << QStringLiteral("filter %1").arg(opt(v.io->filterPercent, QStringLiteral(" %")))
              << QStringLiteral("room %1").arg(opt(v.io->roomTempWhole, QStringLiteral(" °C")))
              << QStringLiteral("firmware %1").arg(v.io->firmwareCode ? LiveRecord::firmwareText(*v.io->firmwareCode) : QStringLiteral("-"))
              << QStringLiteral("bypass %1").arg(v.io->bypass ? QStringLiteral("open") : QStringLiteral("closed"));
    }
    // The signal is held without its sign, which the text adds: 61 is shown as "-61 dBm".
    parts << QStringLiteral("Wi-Fi module %1").arg(v.wifiModuleVersion.value_or(QStringLiteral("-")))
          << QStringLiteral("signal %1").arg(v.rssi ? QStringLiteral("-%1 dBm").arg(*v.rssi) : QStringLiteral("-"));
    return parts.join(QStringLiteral(", "));
}

QString records(const Snapshot& s)
{
    if (s.records.isEmpty())
        return QStringLiteral("No live record was read in this run.\n");
    QString out;
    for (const PolledRecord& r : s.records) {
        // All four values go into one arg call, which fills the places in a single pass; with
        // chained calls a "%1" inside a record or an error would be taken for a place to fill.
        out += QStringLiteral("polled %1, reported %2\n  record  %3\n  decoded %4\n")
                   .arg(r.polledUtc.toString(Qt::ISODateWithMs), r.reportUtc ? r.reportUtc->toString(Qt::ISODate) : QStringLiteral("-"),
                        r.record, decoded(r));
    }
    return out;
}

QString link(const Snapshot& s)
{
    if (!s.link)
        return QStringLiteral("No database link in this run (written from the command line).\n");
    // An empty server name means that no connection is open. The TLS line then says "-", since
    // "no" would claim an unencrypted connection.
    const LinkFigures& f = *s.link;
    QStringList out;
    out << QStringLiteral("statements sent (round trips) %1").arg(f.statements)
        << QStringLiteral("connections opened %1, failed to open %2, lost while in use %3").arg(f.opens).arg(f.failedOpens).arg(f.lostConnections)
        << QStringLiteral("connected to %1").arg(f.server.isEmpty() ? QStringLiteral("(no connection open)") : f.server)
        << QStringLiteral("encrypted (TLS) %1").arg(f.server.isEmpty() ? QStringLiteral("-") : f.encrypted ? QStringLiteral("yes") : QStringLiteral("no"))
        << QStringLiteral("command word as last read %1%2")
               .arg(orNone(f.commandWord),
                    f.commandWordReadUtc.isValid() ? QStringLiteral(" at ") + f.commandWordReadUtc.toString(Qt::ISODate) : QString())
        << QStringLiteral("last errors:");
    if (f.lastErrors.isEmpty())
        out << QStringLiteral("  (none)");
    for (const QString& e : f.lastErrors)
        out << QStringLiteral("  ") + e;
    return out.join(u'\n') + u'\n';
}

QString history(const Snapshot& s)
{
    const QFileInfo file(s.historyFile);
    // Tested before the database is opened, so HistoryDb is given only a file that was there a
    // moment ago.
    if (s.historyFile.isEmpty() || !file.exists())
        return QStringLiteral("No history file (%1).\n").arg(orNone(s.historyFile));
    HistoryDb db(s.historyFile);
    // An end of the span that is not a valid time is written as "-".
    const auto [first, last] = db.span();
    return QStringLiteral("file %1\nsize %2 bytes\nsamples %3\nfrom %4\nto %5\n")
        .arg(s.historyFile)
        .arg(file.size())
        .arg(db.sampleCount())
        .arg(first.isValid() ? first.toString(Qt::ISODate) : QStringLiteral("-"), last.isValid() ? last.toString(Qt::ISODate) : QStringLiteral("-"));
}

QString fileOrSay(const QString& path, qint64 maxBytes)
{
    // Reads at most maxBytes from the start of the file, so a longer one loses its end. A failure
    // becomes a line of text, not an error: one unreadable file does not stop the rest from being
    // collected.
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QStringLiteral("(%1 cannot be read)\n").arg(orNone(path));
    QString text = QString::fromUtf8(f.read(maxBytes));
    return text.endsWith(u'\n') ? text : text + u'\n';
}

// The bridge to home automation: its settings as it would judge them, and what it last did.
QString bridge(const Snapshot& s)
{
    if (s.config.homeAutomation.isEmpty())
        return QStringLiteral("The bridge to home automation is not set up (no [mqtt] section).\n");
    const BridgeConfig c = BridgeConfig::from(s.config.homeAutomation);
    QStringList out{QStringLiteral("Broker %1:%2, TLS %3, CA %4").arg(orNone(c.broker.host)).arg(c.broker.port)
                        .arg(c.broker.tls ? QStringLiteral("required") : QStringLiteral("off"), orNone(c.broker.ca)),
                    QStringLiteral("Topics %1, discovery %2").arg(c.topics.base, c.topics.discovery)};
    for (const Bilingual& p : c.problems)
        out << QStringLiteral("Problem: ") + p.en;
    for (const Bilingual& w : c.warnings)
        out << QStringLiteral("Warning: ") + w.en;
    // Up to 65536 bytes of the status file. It is trimmed because the join below adds the line
    // ends itself.
    out << QString() << QStringLiteral("Last status:") << fileOrSay(s.bridgeStatusFile, 1 << 16).trimmed();
    return out.join(u'\n') + u'\n';
}

// Builds the whole archive in memory and touches the disk only once it is complete. Each early
// return has to release what libzip has not yet taken over, and copies the error text before the
// archive holding it is discarded.
bool writeZip(const QString& path, const QList<Entry>& entries, QString* error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &ze);
    // On success the archive takes over the memory source; on failure the source is still ours,
    // which is why the branch below frees it.
    zip_t* archive = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &ze) : nullptr;
    if (!archive) {
        *error = QString::fromUtf8(zip_error_strerror(&ze));
        if (memory)
            zip_source_free(memory);
        zip_error_fini(&ze);
        return false;
    }
    // Closing the archive drops its own reference to the source. Without this extra one the
    // finished bytes would be gone before they are read, and each path from here on has to free
    // it.
    zip_source_keep(memory); // read back after the archive is closed
    for (const Entry& e : entries) {
        // The final 0 tells libzip not to free the buffer. It does not copy it either: the
        // contents are read in zip_close, so `entries` must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, e.content.constData(), static_cast<zip_uint64_t>(e.content.size()), 0);
        if (!data || zip_file_add(archive, e.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // The archive owns the data source only once the add has succeeded, so a refused one
            // is freed here. Freeing null does nothing.
            zip_source_free(data);
            *error = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            zip_source_free(memory);
            return false;
        }
    }
    if (zip_close(archive) < 0) {
        *error = QString::fromUtf8(zip_strerror(archive));
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        zip_source_free(memory);
        return false;
    }
    QByteArray bytes;
    // The size is found by seeking to the end, then the source is rewound and read in one go. If
    // it cannot be opened, `bytes` stays empty and the test below reports it.
    if (zip_source_open(memory) == 0) {
        zip_source_seek(memory, 0, SEEK_END);
        bytes.resize(static_cast<qsizetype>(zip_source_tell(memory)));
        zip_source_seek(memory, 0, SEEK_SET);
        bytes.resize(static_cast<qsizetype>(zip_source_read(memory, bytes.data(), static_cast<zip_uint64_t>(bytes.size()))));
        zip_source_close(memory);
    }
    zip_source_free(memory);
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so after a failure
    // an earlier file at `path` is still whole.
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = bytes.isEmpty() ? QStringLiteral("the archive could not be made") : out.errorString();
        return false;
    }
    return true;
}

bool writeFolder(const QString& path, const QList<Entry>& entries, QString* error)
{
    // Creates missing parent folders too, and succeeds when the folder is already there.
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("%1 cannot be made").arg(path);
        return false;
    }
    for (const Entry& e : entries) {
        // Each file is replaced whole, but the folder is not: after a failure the entries written
        // before it stay, and files of other names are left alone.
        QSaveFile f(QDir(path).filePath(e.name));
        if (!f.open(QIODevice::WriteOnly) || f.write(e.content) != e.content.size() || !f.commit()) {
            *error = f.errorString();
            return false;
        }
    }
    return true;
}

} // namespace

QString redactedConfig(const QString& iniText)
{
    // Read as the program reads it: what is shown is what the program was given.
    QStringList out;
    for (const IniLine& line : IniLine::read(iniText)) {
        switch (line.kind) {
        case IniLine::Kind::Blank:
        case IniLine::Kind::Comment: // a comment may hold anything, an old password too
            break;
        case IniLine::Kind::Section:
            out << u'[' + line.section + u']';
            break;
        case IniLine::Kind::Unreadable:
            // Only the line's number is given, since its text has no key by which to judge whether
            // it holds a secret.
            out << QStringLiteral("; line %1 left out: not key=value").arg(line.number);
            break;
        case IniLine::Kind::Value: {
            const QString value = line.rawValue.trimmed();
            // "password = abcd" is shown as "password = <replaced>", and a secret key without a
            // value as "<empty>", so support can tell a missing password from one that is set.
            out << line.key + QStringLiteral(" = ")
                       + (!holdsSecret(line.key) ? value : value.isEmpty() ? QStringLiteral("<empty>") : replaced);
            break;
        }
        }
    }
    return out.join(u'\n') + u'\n';
}

QString bridgeStatusFile(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/bridge-status.txt");
}

Snapshot withoutSession(const DeploymentConfig& config, const QString& login, const QString& historyFolder)
{
    // `records` and `link` keep their defaults, and the matching entries then say that nothing was
    // polled and that there was no link.
    Snapshot s;
    s.config = config;
    s.login = login;
    s.logLines = LogRing::lines();
    s.updateCacheFile = UpdateService::cachePath(UpdateService::folderFor(config), login);
    // Without a login there is no account to look up; the empty path makes the history entry say
    // "(none)".
    s.historyFile = login.isEmpty() ? QString() : HistoryStore::fileFor(historyFolder, login);
    // The status file lies beside the history folder: "/data/history" gives
    // "/data/bridge-status.txt". A trailing slash would make path() return the history folder
    // itself.
    s.bridgeStatusFile = bridgeStatusFile(QFileInfo(historyFolder).path());
    return s;
}

QList<Entry> collect(const Snapshot& s)
{
    QString iniText;
    QFile ini(s.config.path);
    // At most 1 MiB is read. An empty file and an unreadable one give the same "cannot be read"
    // line.
    if (ini.open(QIODevice::ReadOnly))
        iniText = QString::fromUtf8(ini.read(1 << 20));
    const QStringList secrets = secretValues(s.config);
    const QString config = iniText.isEmpty() ? QStringLiteral("; %1 cannot be read\n").arg(orNone(s.config.path)) : redactedConfig(iniText);
    // The configuration is scrubbed as well, although already redacted: a password may be repeated
    // under a key whose name does not give it away. A new entry has to go through scrubbed too,
    // and needs a name of its own, since a later entry of the same name replaces the earlier one.
    return {
        {QStringLiteral("summary.txt"), scrubbed(summary(s), secrets)},
        {QStringLiteral("configuration.ini"), scrubbed(config, secrets)},
        {QStringLiteral("log.txt"), scrubbed(s.logLines.join(u'\n') + u'\n', secrets)},
        {QStringLiteral("live-records.txt"), scrubbed(records(s), secrets)},
        {QStringLiteral("database-link.txt"), scrubbed(link(s), secrets)},
        {QStringLiteral("update-cache.txt"), scrubbed(fileOrSay(s.updateCacheFile, 1 << 20), secrets)},
        {QStringLiteral("bridge.txt"), scrubbed(bridge(s), secrets)},
        {QStringLiteral("history.txt"), scrubbed(history(s), secrets)},
    };
}

bool write(const QString& path, const QList<Entry>& entries, QString* error)
{
    QString ignored;
    // A caller may pass null for `error`; the two writers set it without a test, so they are
    // always given a real string.
    QString& why = error ? *error : ignored;
    return path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? writeZip(path, entries, &why) : writeFolder(path, entries, &why);
}

} // namespace Diagnostics
