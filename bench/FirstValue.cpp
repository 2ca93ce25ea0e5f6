/*
 * Logs in through the real windows and times two things in one local event loop: the first poll
 * that puts a digit in the outdoor label, and the longest gap between beats of a 2 ms timer. The
 * clocks start just before the login, and a 30 s timer ends the wait.
 */
#include "FirstValue.h"

#include "app/PollCycle.h"
#include "support/AppFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

FirstValue clickToFirstValue(DeploymentConfig config, const QString& login, const QString& password)
{
    AppFixture f(std::move(config));
    QCoreApplication::processEvents(); // the login window as a user finds it, shown and idle
    QElapsedTimer clock;
    FirstValue out;
    QEventLoop loop;
    // Connected after the main window's own handler: by the time this runs, the poll is on screen.
    QObject::connect(&f.services().poll(), &PollCycle::polled, &loop, [&] {
        // Text without a digit is no value yet, so the loop waits for a later poll; `ms` stays -1
        // if none brings one.
        const QString outdoor = f.text("LabelCzerpnia");
        if (std::any_of(outdoor.cbegin(), outdoor.cend(), [](QChar c) { return c.isDigit(); })) {
            out.ms = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QElapsedTimer sinceBeat;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        out.longestTurnMs = std::max(out.longestTurnMs, sinceBeat.nsecsElapsed() / 1e6);
        sinceBeat.restart();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    sinceBeat.start();
    beat.start(2);
    f.logIn(login, password);
    loop.exec();
    // Counts the gap still open when the loop ended, which no beat has recorded.
    out.longestTurnMs = std::max(out.longestTurnMs, sinceBeat.nsecsElapsed() / 1e6);
    return out;
}

double clickToFirstValueMs(DeploymentConfig config, const QString& login, const QString& password)
{
    return clickToFirstValue(std::move(config), login, password).ms;
}
