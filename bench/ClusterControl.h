#pragma once

#include "base/DeploymentConfig.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the benchmark reads of the cluster's nodes (their folders: VANTOREL_CLUSTER_NODES, else
// VANTOREL_CLUSTER_RUN) and the endpoints it connects with. The nodes themselves: GaleraCluster.
namespace ClusterControl {

// CPU seconds the node's server process has used so far (user + system); -1 when unknown.
double cpuSeconds(int node);
// How often the node's log says it joined by an incremental state transfer (the writes it missed,
// no copy of the whole data).
int incrementalJoins(int node);
// The shared application account's endpoint on the given servers, in that order.
DatabaseEndpoint endpoint(const QList<DatabaseNode>& servers, bool unitAccount = false);

} // namespace ClusterControl
