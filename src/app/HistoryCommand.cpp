/*
 * Exports the stored history of one account as CSV to a file or to standard output. run() checks
 * the arguments first, then finds and opens the account's database, then passes the samples
 * through HistoryExport one at a time. Messages go to the error stream, so standard output carries
 * only the CSV. The result is the exit status: 0 when done, 1 when the history cannot be read or
 * written, 2 when the arguments are wrong.
 */
#include "app/HistoryCommand.h"

#include "history/HistoryDb.h"
#include "history/HistoryExport.h"
#include "history/HistoryStore.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <optional>

namespace HistoryCommand {

namespace {

// A date is a whole day in UTC: FROM its first second, TO its last.
std::optional<QDateTime> parseTime(const QString& text, bool endOfDay)
{
    // The length test sends anything longer than yyyy-MM-dd to the date-time parse below. As TO,
    // 2026-12-01 becomes 23:59:59 UTC of that day.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid() && text.size() == 10)
        return endOfDay ? QDateTime(date, QTime(23, 59, 59), Qt::UTC) : QDateTime(date, QTime(0, 0), Qt::UTC);
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    // setTimeSpec() keeps the clock reading and changes only the zone, while toUTC() below
    // converts: 06:00:00+02:00 becomes 04:00:00 UTC.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC); // no zone written: the times are UTC, whatever the computer's zone
    return time.toUTC();
}

} // namespace

int run(const QStringList& arguments, const QString& folder, const QString& lastLogin, Language language, QTextStream& out,
        QTextStream& err)
{
    auto say = [&](const QString& pl, const QString& en) { err << Bilingual{pl, en}.in(language) << '\n'; };
    // What follows the option on the command line.
    QStringList args = arguments.mid(arguments.indexOf(option) + 1);
    QString login = lastLogin;
    // The option and its value are taken out of the list, so they may stand before, between or
    // after the three arguments, which are then read by position.
    if (const qsizetype at = args.indexOf(QStringLiteral("--login")); at >= 0) {
        if (at + 1 >= args.size()) {
            say(QStringLiteral("Po --login podaj konto."), QStringLiteral("--login needs an account."));
            return 2;
        }
        login = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() != 3) {
        say(QStringLiteral("użycie: vantorel --export-history OD DO PLIK [--login KONTO]\n"
                           "  OD, DO: 2026-12-01 lub 2026-12-01T06:00:00Z (UTC); PLIK: ścieżka albo - (standardowe wyjście)"),
            QStringLiteral("usage: vantorel --export-history FROM TO FILE [--login LOGIN]\n"
                           "  FROM, TO: 2026-12-01 or 2026-12-01T06:00:00Z (UTC); FILE: a path, or - for standard output"));
        return 2;
    }
    const auto from = parseTime(args.at(0), false);
    const auto to = parseTime(args.at(1), true);
    // Equal times are accepted and ask for a single second.
    if (!from || !to || *from > *to) {
        say(QStringLiteral("OD i DO to daty lub czasy ISO 8601, OD nie później niż DO."),
            QStringLiteral("FROM and TO must be ISO 8601 dates or times, FROM not after TO."));
        return 2;
    }
    if (login.isEmpty()) {
        say(QStringLiteral("Brak konta: podaj --login KONTO (nikt się nie logował na tym komputerze)."),
            QStringLiteral("No account: give --login LOGIN (nobody has logged in on this computer)."));
        return 2;
    }
    const QString path = HistoryStore::fileFor(folder, login);
    if (!QFile::exists(path)) {
        say(QStringLiteral("Brak historii konta \"%1\" (%2).").arg(login, path),
            QStringLiteral("No history for the account \"%1\" (%2).").arg(login, path));
        return 1;
    }
    HistoryDb db(path);
    if (!db.isOpen()) {
        say(QStringLiteral("Nie można otworzyć %1: %2").arg(path, db.error()), QStringLiteral("Cannot open %1: %2").arg(path, db.error()));
        return 1;
    }
    // Row by row as the file is read: a year at full resolution never sits in memory.
    const QString target = args.at(2);
    qint64 rows = 0;
    // The rows go out as they are read, so those before a read failure have already been written.
    // A file target, below, is dropped whole instead.
    if (target == QLatin1String("-")) {
        out << QString::fromUtf8(HistoryExport::header());
        const bool read = db.forEach(*from, *to, [&](const HistorySample& s) {
            out << QString::fromUtf8(HistoryExport::row(s));
            ++rows;
        });
        out.flush();
        if (!read) {
            say(QStringLiteral("Nie można odczytać %1: %2").arg(path, db.error()), QStringLiteral("Cannot read %1: %2").arg(path, db.error()));
            return 1;
        }
        return 0;
    }
    QSaveFile file(target);
    // A failed open or header write makes this false, and the database is then not read at all.
    bool written = file.open(QIODevice::WriteOnly) && file.write(HistoryExport::header()) >= 0;
    const bool read = written && db.forEach(*from, *to, [&](const HistorySample& s) {
        // After one failed write nothing more is written, although the reading runs on.
        written = written && file.write(HistoryExport::row(s)) >= 0;
        ++rows;
    });
    // Tells the two failures apart: here the writing was fine, so the database is to blame. A
    // write failure falls through to the next check and reports the file's error.
    if (!read && written) {
        file.cancelWriting();
        say(QStringLiteral("Nie można odczytać %1: %2").arg(path, db.error()), QStringLiteral("Cannot read %1: %2").arg(path, db.error()));
        return 1;
    }
    // The target appears or is replaced only in commit(), so a failed export does not leave half a
    // file there.
    if (!written || !file.commit()) {
        say(QStringLiteral("Nie można zapisać %1: %2").arg(target, file.errorString()),
            QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
        return 1;
    }
    // English needs the singular for exactly one row; the Polish wording fits any number.
    say(QStringLiteral("Zapisano wierszy: %1 do %2").arg(rows).arg(target),
        (rows == 1 ? QStringLiteral("%1 row written to %2") : QStringLiteral("%1 rows written to %2")).arg(rows).arg(target));
    return 0;
}

} // namespace HistoryCommand
