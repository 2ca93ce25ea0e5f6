// Fills an account's history with plausible past weeks, so that the charts have something to show
// on a first start (the demo uses it). A file that exists already is left alone.
//   history-fill --folder DIR --login LOGIN [--days 30] [--interval-s 60]
#include "history/HistoryDb.h"
#include "history/HistoryStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills an account's history with plausible past weeks."));
    parser.addHelpOption();
    const QCommandLineOption folderOpt(QStringLiteral("folder"), QStringLiteral("History folder."), QStringLiteral("dir"));
    const QCommandLineOption loginOpt(QStringLiteral("login"), QStringLiteral("Account."), QStringLiteral("login"));
    const QCommandLineOption daysOpt(QStringLiteral("days"), QStringLiteral("Days back from now (30)."), QStringLiteral("n"), QStringLiteral("30"));
    const QCommandLineOption intervalOpt(QStringLiteral("interval-s"), QStringLiteral("Seconds between samples (60)."), QStringLiteral("s"), QStringLiteral("60"));
    parser.addOptions({folderOpt, loginOpt, daysOpt, intervalOpt});
    parser.process(app);
    if (!parser.isSet(folderOpt) || !parser.isSet(loginOpt)) {
        std::fputs("history-fill: give --folder and --login\n", stderr);
        return 2;
    }
    const QString path = HistoryStore::fileFor(parser.value(folderOpt), parser.value(loginOpt));
    if (QFile::exists(path)) {
        std::printf("history-fill: %s exists, left as it is\n", qPrintable(path));
        return 0;
    }
    const int days = parser.value(daysOpt).toInt();
    const int interval = std::max(2, parser.value(intervalOpt).toInt());

    QRandomGenerator random(20261214);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<HistorySample> samples;
    for (qint64 ago = qint64(days) * 86400; ago > 0; ago -= interval) {
        // Four days ago the unit was off the network for two hours.
        if (ago > 4 * 86400 && ago < 4 * 86400 + 7200)
            continue;
        const QDateTime t = now.addSecs(-ago);
        const double hours = double(t.toSecsSinceEpoch() % 86400) / 3600.0;
        const double day = double(days) - double(ago) / 86400.0;
        // A December outside: cold nights, milder afternoons, a colder spell in the middle.
        const double outside = 1.5 + 3.5 * std::sin((hours - 9) / 24.0 * 6.2832) - 4.0 * std::exp(-std::pow((day - 15) / 3.0, 2))
                             + (random.generateDouble() - 0.5) * 0.4;
        const double extract = 21.5 + 0.5 * std::sin((hours - 15) / 24.0 * 6.2832);
        // Recovery a little lower in the coldest hours, when the unit defrosts.
        const double recovery = 0.84 + 0.02 * std::tanh(outside / 3.0);
        HistorySample s;
        s.timeUtc = t;
        s.intake = std::round(outside * 10) / 10;
        s.extract = std::round(extract * 10) / 10;
        s.supply = std::round((outside + recovery * (extract - outside)) * 10) / 10;
        s.exhaust = std::round((extract - recovery * (extract - outside)) * 10) / 10;
        s.recovery = std::round(recovery * 100);
        const bool cooking = hours > 16.5 && hours < 18; // the hood boosts the fans
        s.fanIn = cooking ? 70 : 40;
        s.fanOut = cooking ? 80 : 45;
        s.room = std::round(extract);
        s.humidity = std::round(45 + 6 * std::sin(hours / 24.0 * 6.2832) + (cooking ? 8 : 0));
        s.pressure = std::round(1012 + 7 * std::sin(day / 9.0 * 6.2832));
        s.filter = std::floor(87 + (days - day) * 0.4); // ending where unit-sim's filter starts
        s.mode = cooking ? 6 : 3;
        s.signalDbm = -58 - int(random.bounded(6));
        samples.push_back(s);
    }
    HistoryDb db(path);
    if (!db.isOpen() || db.append(samples) < 0 || !db.compact(now)) {
        std::fprintf(stderr, "history-fill: %s: %s\n", qPrintable(path), qPrintable(db.error()));
        return 1;
    }
    std::printf("history-fill: %lld points for %d days in %s\n", static_cast<long long>(db.sampleCount()), days, qPrintable(path));
    return 0;
}
