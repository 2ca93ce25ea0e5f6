#pragma once

#include "base/DeploymentConfig.h"

#include <QList>

// Simulated homes against the database: each client on its own connection runs the program's
// poll statement every 2 s, and each home's unit writes its live row every 2 s.
struct LoadFigures
{
    int clients = 0;
    double pollsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double cpuPer1000 = 0; // server CPU seconds per second (cores), all nodes together, per 1,000 homes
    int errors = 0;
    double connectSeconds = 0;
};

// Makes `homes` accounts' live rows (once, for the largest step).
void prepareHomes(int homes);
// `clients` homes spread over `servers` (their polls and their units' writes), measured for
// `seconds` after every client has connected.
LoadFigures measureLoad(const QList<DatabaseNode>& servers, int clients, int seconds);
