/*
 * Reads a node's CPU time and its count of incremental joins from files on this machine, and
 * builds the endpoints the benchmark connects with. Both readings are running totals and nothing
 * is kept between calls, so callers read before and after and compare. A file that cannot be
 * opened gives -1 for the CPU time and 0 for the joins.
 */
#include "ClusterControl.h"

#include <QFile>

#include <unistd.h>

namespace ClusterControl {
namespace {

// The nodes' folders: in the run folder, or where cluster.sh put them (VANTOREL_CLUSTER_NODES).
QString nodeFile(int node, const char* name)
{
    const QString nodes = qEnvironmentVariable("VANTOREL_CLUSTER_NODES", qEnvironmentVariable("VANTOREL_CLUSTER_RUN"));
    return nodes + QStringLiteral("/node%1/").arg(node) + QLatin1String(name);
}

} // namespace

double cpuSeconds(int node)
{
    QFile pidFile(nodeFile(node, "mysqld.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pidFile.readAll().trimmed())));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // After the command's closing parenthesis: state is field 3, utime 14 and stime 15.
    const QByteArray text = stat.readAll();
    // The command may itself hold spaces or parentheses, so the split starts after the last ')'.
    // State then has index 0 and field n index n - 3: utime 11, stime 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // Clock ticks to seconds: 250 ticks at 100 a second are 2.5.
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

int incrementalJoins(int node)
{
    QFile log(nodeFile(node, "mysqld.err"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count("IST completed on joiner"));
}

DatabaseEndpoint endpoint(const QList<DatabaseNode>& servers, bool unitAccount)
{
    // The list must not be empty: its first node also fills host and port.
    DatabaseEndpoint ep;
    ep.nodes = servers;
    ep.host = servers.constFirst().host;
    ep.port = servers.constFirst().port;
    ep.name = qEnvironmentVariable("VANTOREL_DB_NAME");
    ep.user = qEnvironmentVariable(unitAccount ? "VANTOREL_UNIT_DB_USER" : "VANTOREL_DB_USER");
    ep.password = qEnvironmentVariable(unitAccount ? "VANTOREL_UNIT_DB_PASSWORD" : "VANTOREL_DB_PASSWORD");
    ep.tls = TlsMode::Required;
    ep.ca = qEnvironmentVariable("VANTOREL_DB_CA");
    return ep;
}

} // namespace ClusterControl
