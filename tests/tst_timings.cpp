#include "app/LoginService.h"
#include "app/PollCycle.h"
#include "device/DeviceClient.h"
#include "firmware/ImageTransfer.h"
#include "firmware/WifiModuleWatch.h"
#include "unit/ParameterSaver.h"

#include <QTest>

// Tests shorten the intervals and time-outs they would otherwise wait out; these are the values
// the program runs with, held here so that a test's shortcut can never drift into production.
class TestTimings : public QObject
{
    Q_OBJECT
private slots:
    void productionValues()
    {
        const PollCycle::Timing poll;
        QCOMPARE(poll.intervalMs, 2000);
        QCOMPARE(poll.timeoutMs, 10000);
        QCOMPARE(poll.maxBackoffMs, 30000);

        const ParameterSaver::Timing save;
        QCOMPARE(save.startDelayMs, 500);
        QCOMPARE(save.readBackReads, 20);
        QCOMPARE(save.readBackIntervalMs, 500);
        QCOMPARE(save.deadlineMs, 30000);
        QCOMPARE(save.takeWatchMs, 60000);
        QCOMPARE(save.takeReadIntervalMs, 1000);

        const LoginService::Timing login;
        QCOMPARE(login.limitMs, 10000);
        QCOMPARE(login.retryMs, 500);

        const WifiModuleWatch::Timing wifi;
        QCOMPARE(wifi.limitSeconds, 70);
        QCOMPARE(wifi.readIntervalMs, 1000);

        QCOMPARE(ImageTransfer::Timing{}.reportTimeoutMs, 30000);

        const DeviceClient::Timing device;
        QCOMPARE(device.identityReplyMs, 2000);
        QCOMPARE(device.provisionReplyMs, 10000);
        QCOMPARE(device.scanReplyMs, 9000);
        QCOMPARE(device.acknowledgementMs, 5000);
    }
};

QTEST_GUILESS_MAIN(TestTimings)
#include "tst_timings.moc"
