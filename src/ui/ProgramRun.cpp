#include "ui/ProgramRun.h"

#include "app/Settings.h"
#include "base/ExitDeadline.h"
#include "ui/VantorelApp.h"

#include <QApplication>
#include <QThreadPool>

int runProgram(std::unique_ptr<VantorelApp> app, Settings& settings, std::chrono::milliseconds exitBudget)
{
    app->start();
    const int code = QApplication::exec();
    settings.store().sync(); // before anything that could be cut short
    ExitDeadline deadline(exitBudget, code);
    app.reset();
    // A Wi-Fi query may still run on the pool; the application would wait for it after this.
    QThreadPool::globalInstance()->waitForDone(static_cast<int>(exitBudget.count()));
    return code;
}
