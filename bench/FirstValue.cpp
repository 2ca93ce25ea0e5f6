#include "FirstValue.h"

#include "app/PollCycle.h"
#include "support/AppFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

double clickToFirstValueMs(DeploymentConfig config, const QString& login, const QString& password)
{
    AppFixture f(std::move(config));
    QElapsedTimer clock;
    double shownMs = -1;
    QEventLoop loop;
    // Connected after the main window's own handler: by the time this runs, the poll is on screen.
    QObject::connect(&f.services().poll(), &PollCycle::polled, &loop, [&] {
        const QString outdoor = f.text("LabelCzerpnia");
        if (std::any_of(outdoor.cbegin(), outdoor.cend(), [](QChar c) { return c.isDigit(); })) {
            shownMs = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    f.logIn(login, password);
    loop.exec();
    return shownMs;
}
