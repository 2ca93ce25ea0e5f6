// The worker thread every link runs its blocking work on: jobs in order and off the calling
// thread, results and relayed steps back on it, nothing for a context that is gone. In the
// thread-checked build the same cases run under ThreadSanitizer, and a race planted across the
// worker in a child process must be reported: a check that cannot fail would prove nothing.
#include "base/SerialWorker.h"
#include "base/ThreadSanitizer.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <vector>

namespace {
const char* const plantRaceVariable = "VANTOREL_PLANT_RACE";

// Both threads write `shared` with nothing ordering them: the tool must say so.
int plantRace(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SerialWorker worker(QStringLiteral("planted"));
    QObject context;
    int shared = 0;
    bool done = false;
    worker.post(&context, [&shared] {
        for (int i = 0; i < 100000; ++i)
            shared = shared + 1;
        return 0;
    }, [&done](int) { done = true; });
    for (int i = 0; i < 100000; ++i)
        shared = shared + 1;
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return 0;
}
} // namespace

class TestSerialWorker : public QObject
{
    Q_OBJECT
private slots:
    void jobsRunInOrderOffThisThread()
    {
        SerialWorker worker(QStringLiteral("jobs"));
        std::vector<int> ranOnWorker; // touched only by the jobs, one at a time
        QList<int> results;
        bool offThisThread = true;
        QThread* const here = QThread::currentThread();
        for (int i = 0; i < 50; ++i)
            worker.post(this, [&, i] {
                offThisThread = offThisThread && QThread::currentThread() != here;
                ranOnWorker.push_back(i);
                return i * i;
            }, [&](int square) {
                QCOMPARE(QThread::currentThread(), here);
                results.append(square);
            });
        QCOMPARE(worker.pending(), 50);
        QTRY_COMPARE(results.size(), 50);
        QVERIFY(offThisThread);
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(ranOnWorker.at(std::size_t(i)), i);
            QCOMPARE(results.at(i), i * i);
        }
        QCOMPARE(worker.pending(), 0);
    }

    void startedComesBeforeTheResult()
    {
        SerialWorker worker(QStringLiteral("started"));
        QStringList seen;
        worker.post(this, [] { QThread::msleep(20); return 1; }, [&](int) { seen << QStringLiteral("done"); },
                    [&] { seen << QStringLiteral("started"); });
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen, (QStringList{QStringLiteral("started"), QStringLiteral("done")}));
    }

    void aGoneContextGetsNothing()
    {
        SerialWorker worker(QStringLiteral("gone"));
        auto* context = new QObject;
        std::atomic<bool> release{false};
        bool called = false;
        worker.post(context, [&release] {
            while (!release)
                QThread::msleep(1);
            return 0;
        }, [&called](int) { called = true; });
        auto relay = worker.relay<int>(context, [&called](int) { called = true; });
        delete context;
        relay(1);
        release = true;
        QTRY_COMPARE(worker.pending(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    void relayedStepsArriveInOrderHere()
    {
        SerialWorker worker(QStringLiteral("relay"));
        QList<int> steps;
        QThread* const here = QThread::currentThread();
        const auto step = worker.relay<int>(this, [&](int n) {
            QCOMPARE(QThread::currentThread(), here);
            steps.append(n);
        });
        bool done = false;
        worker.post(this, [step] {
            for (int i = 0; i < 200; ++i)
                step(i);
            return 0;
        }, [&done](int) { done = true; });
        QTRY_VERIFY(done);
        // Each step was queued before the result, so all are here by now.
        QCOMPARE(steps.size(), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(steps.at(i), i);
    }

    void runAndWaitReturnsOnceTheCallRan()
    {
        SerialWorker worker(QStringLiteral("wait"));
        QThread* ranOn = nullptr;
        int value = 0;
        worker.runAndWait([&] {
            QThread::msleep(20);
            ranOn = QThread::currentThread();
            value = 7;
        });
        QCOMPARE(value, 7);
        QVERIFY(ranOn && ranOn != QThread::currentThread());
    }

    void aRacePlantedAcrossTheWorkerIsReported()
    {
#ifndef VANTOREL_THREAD_SANITIZER
        QSKIP("only the thread-checked build can see a race");
#else
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(plantRaceVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("TSAN_OPTIONS"), QStringLiteral("halt_on_error=0:exitcode=66"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray said = child.readAllStandardError();
        QCOMPARE(child.exitCode(), 66);
        QVERIFY2(said.contains("ThreadSanitizer: data race") && said.contains("plantRace"), said.constData());
#endif
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(plantRaceVariable))
        return plantRace(argc, argv);
    QCoreApplication app(argc, argv);
    TestSerialWorker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serialworker.moc"
