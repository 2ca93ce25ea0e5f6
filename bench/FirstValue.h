#pragma once

#include "base/DeploymentConfig.h"

#include <QString>

// The whole program, windows included, from the login button to the first live value shown: what
// a user waits for after logging in. Milliseconds, or a negative number when nothing was shown
// within half a minute.
double clickToFirstValueMs(DeploymentConfig config, const QString& login, const QString& password);
