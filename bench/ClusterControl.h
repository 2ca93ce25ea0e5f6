#pragma once

#include "base/DeploymentConfig.h"

#include <QList>
#include <QString>
#include <QStringList>

// The Galera cluster of scripts/cluster.sh, as its db.env describes it (VANTOREL_DB_HOSTS,
// VANTOREL_CLUSTER_RUN, VANTOREL_CLUSTER_NODES), and what the benchmark does to its nodes.
namespace ClusterControl {

QList<DatabaseNode> nodes();
// scripts/cluster.sh ARGUMENTS RUNDIR, waited for (a revive is a state transfer: up to minutes).
bool run(const QStringList& arguments);
// CPU seconds the node's server process has used so far (user + system); -1 when unknown.
double cpuSeconds(int node);
// How often the node's log says it joined by an incremental state transfer (the writes it missed,
// no copy of the whole data).
int incrementalJoins(int node);
// The shared application account's endpoint on the given servers, in that order.
DatabaseEndpoint endpoint(const QList<DatabaseNode>& servers, bool unitAccount = false);

} // namespace ClusterControl
