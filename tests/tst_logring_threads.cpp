// The log ring written into and read from several threads at once, built with ThreadSanitizer:
// a race in the ring is a report, and a report fails the run. The threads are std::threads on
// purpose: Qt's own library is not built with the sanitizer, so the order QThread::start/wait
// make inside it is invisible to the tool and would show as races that are not there.
#include "base/LogRing.h"

#include <QLoggingCategory>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

class LogRingThreads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        LogRing::install();
        LogRing::replaceTerminal([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }

    // Writers of trace and events, each with a category it makes itself (the ring's category
    // filter runs then, on that thread), and a reader asking for the lines meanwhile.
    void manyWritersAndAReader_data()
    {
        QTest::addColumn<int>("writers");
        QTest::addColumn<int>("linesEach");
        QTest::newRow("two writers, within the rings") << 2 << 100;
        QTest::newRow("four writers, far past the rings") << 4 << 3000;
    }
    void manyWritersAndAReader()
    {
        QFETCH(int, writers);
        QFETCH(int, linesEach);
        LogRing::clear();
        std::atomic<bool> writing{true};
        std::atomic<int> readsSeen{0};
        std::thread reader([&] {
            while (writing.load()) {
                const QStringList lines = LogRing::lines();
                if (lines.size() <= LogRing::traceCapacity + LogRing::eventCapacity)
                    readsSeen.fetch_add(1);
            }
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < writers; ++t) {
            threads.emplace_back([t, linesEach] {
                const QByteArray name = "vantorel.threads" + QByteArray::number(t);
                QLoggingCategory category(name.constData());
                for (int i = 0; i < linesEach; ++i) {
                    if (i % 10 == 0)
                        qCWarning(category) << "event" << i;
                    else
                        qCDebug(category) << "trace" << i;
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        writing = false;
        reader.join();

        const QStringList lines = LogRing::lines();
        const int events = writers * ((linesEach + 9) / 10);
        const int trace = writers * linesEach - events;
        QCOMPARE(lines.filter(QLatin1String(" warning vantorel.threads")).size(), qMin(events, LogRing::eventCapacity));
        QCOMPARE(lines.filter(QLatin1String(" debug vantorel.threads")).size(), qMin(trace, LogRing::traceCapacity));
        QVERIFY(readsSeen.load() > 0);
        // Each writer's lines keep the order it wrote them in.
        for (int t = 0; t < writers; ++t) {
            int last = -1;
            const QString mark = QStringLiteral("vantorel.threads%1: ").arg(t);
            for (const QString& line : lines) {
                const qsizetype at = line.indexOf(mark);
                if (at < 0)
                    continue;
                const int number = line.section(QLatin1Char(' '), -1).toInt();
                QVERIFY2(number > last, qPrintable(line));
                last = number;
            }
        }
    }
};

QTEST_GUILESS_MAIN(LogRingThreads)
#include "tst_logring_threads.moc"
