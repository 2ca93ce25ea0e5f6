// How big an account's history file grows: a year of reports every 2 s, compacted once a day as
// the program does, with plausible values. Prints the file size as it goes and at the end.
//   history-size [--days N] [--interval-s S]
#include "history/HistoryDb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

// Each simulated day is built in memory as one batch, appended, compacted and then measured, so
// every size printed is that of a compacted file. A failed append ends the run with exit code 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption daysOpt(QStringLiteral("days"), QStringLiteral("Days simulated (365)."), QStringLiteral("n"), QStringLiteral("365"));
    const QCommandLineOption intervalOpt(QStringLiteral("interval-s"), QStringLiteral("Seconds between reports (2)."), QStringLiteral("s"), QStringLiteral("2"));
    parser.addOptions({daysOpt, intervalOpt});
    parser.process(app);
    const int days = parser.value(daysOpt).toInt();
    const int interval = parser.value(intervalOpt).toInt();

    // Declared before the database, so it is destroyed after it and the folder is removed last.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("account.sqlite"));
    HistoryDb db(path);
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    // With SQLite's write-ahead log, recent pages can sit in the -wal file, so both sizes count. A
    // missing file adds 0.
    auto fileSize = [&] {
        return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    };
    QElapsedTimer clock;
    clock.start();
    qint64 peak = 0;
    for (int day = 0; day < days; ++day) {
        std::vector<HistorySample> samples;
        samples.reserve(static_cast<size_t>(86400 / interval));
        for (int t = 0; t < 86400; t += interval) {
            const double hours = day * 24 + t / 3600.0;
            HistorySample s;
            // Widened before multiplying: in int the product would overflow after 24855 days.
            s.timeUtc = start.addSecs(qint64(day) * 86400 + t);
            // One sine wave a day between -5.0 and 5.0, kept to one decimal: at 06:00 the sine is
            // about 1, giving 50 / 10 = 5.0.
            s.intake = std::round(50 * std::sin(hours / 24 * 6.283)) / 10.0;
            s.exhaust = s.intake.value() + 2;
            s.supply = 19.5;
            s.extract = 22.1;
            s.recovery = 83;
            s.fanIn = 40;
            s.fanOut = 45;
            s.room = 21;
            s.humidity = 45;
            s.pressure = 1013;
            // Drops 0.8 a day from 100 to 4.8 on day 119, then starts again at 100.
            s.filter = 100 - (day % 120) * 0.8;
            s.mode = 3;
            s.signalDbm = -60;
            samples.push_back(s);
        }
        if (db.append(samples) < 0) {
            std::fprintf(stderr, "append failed: %s\n", qPrintable(db.error()));
            return 1;
        }
        // Compaction gets the simulated midnight that ends this day, not the real clock.
        db.compact(start.addDays(day + 1));
        peak = std::max(peak, fileSize());
        if ((day + 1) % 30 == 0)
            std::printf("day %3d: %8.2f MB, %lld rows\n", day + 1, fileSize() / 1e6, static_cast<long long>(db.sampleCount()));
    }
    std::printf("\n%d days of reports every %d s, compacted daily: %.2f MB at the end (peak %.2f MB), %lld rows, %.1f s\n", days,
                interval, fileSize() / 1e6, peak / 1e6, static_cast<long long>(db.sampleCount()), clock.elapsed() / 1000.0);
    return 0;
}
