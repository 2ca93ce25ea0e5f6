#pragma once

#include "base/DeploymentConfig.h"

#include <QString>

// The whole program, windows included, from the login button to the first live value shown: what
// a user waits for after logging in. Milliseconds, or a negative number when nothing was shown
// within half a minute.
double clickToFirstValueMs(DeploymentConfig config, const QString& login, const QString& password);

// The same, with the longest the GUI thread went without running a 2 ms beat meanwhile: one turn
// of its event loop that long (the main window first shown, say) is a stutter the user sees.
struct FirstValue
{
    double ms = -1;
    double longestTurnMs = 0;
};
FirstValue clickToFirstValue(DeploymentConfig config, const QString& login, const QString& password);
