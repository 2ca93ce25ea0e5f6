#pragma once

#include "base/DeploymentConfig.h"

#include <QList>
#include <QStringList>

// The Galera cluster of scripts/cluster.sh, as its db.env describes it: the nodes
// (VANTOREL_DB_HOSTS) and its run folder (VANTOREL_CLUSTER_RUN).
namespace GaleraCluster {

QList<DatabaseNode> nodes();
// scripts/cluster.sh ARGUMENTS RUNDIR, waited for (a revive is a state transfer: up to minutes).
bool run(const QStringList& arguments);

} // namespace GaleraCluster
