/*
 * Reads the cluster's nodes from the environment and controls the cluster through its shell
 * script.
 */
#include "support/GaleraCluster.h"

#include <QProcess>

namespace GaleraCluster {

QList<DatabaseNode> nodes()
{
    QList<DatabaseNode> out;
    for (const QString& item : qEnvironmentVariable("VANTOREL_DB_HOSTS").split(u',', Qt::SkipEmptyParts)) {
        const QStringList hostPort = item.trimmed().split(u':');
        // Entries that do not split into exactly host and port are skipped, such as one without a
        // port.
        if (hostPort.size() == 2)
            out << DatabaseNode{hostPort.at(0), hostPort.at(1).toInt()};
    }
    return out;
}

bool run(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VANTOREL_SCRIPTS_DIR "/cluster.sh")} + arguments
                                         + QStringList{qEnvironmentVariable("VANTOREL_CLUSTER_RUN")});
    // A failed start, five minutes without an end, a crash and a nonzero exit code all give false.
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace GaleraCluster
