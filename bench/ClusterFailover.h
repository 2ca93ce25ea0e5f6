#pragma once

#include <QtGlobal>

// A client of the program's own code (the poll every 2 s, a save every second) on node 1 of the
// cluster, a simulated unit taking the saves on node 3; node 1 is killed, then revived.
struct FailoverFigures
{
    // Killed right after a good poll: the worst moment, a whole interval to the next one.
    qint64 killToGoodPollMs = -1;  // from the kill to the next poll that read the live row
    qint64 pollAfterKillMs = -1;   // that poll alone, from its start
    int intervalMs = 0;            // the poll's interval
    int saves = 0;
    int stored = 0;      // told "stored" (read back)
    int notStored = 0;   // failed, timed out or never read back
    int replaced = 0;    // collapsed into a newer save before being stored (as designed)
    int falseStored = 0; // told "stored" but the unit never received that record
    int duplicated = 0;  // records the unit received more than once
    qint64 rejoinMs = -1; // the revived node ready in the cluster again
    bool rejoinedByIst = false;
    bool clientFollowed = false; // the client's polls kept succeeding after the rejoin
};

FailoverFigures measureFailover();
