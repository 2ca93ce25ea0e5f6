#include "cloud/LiveReads.h"

#include "cloud/DatabaseLink.h"

#include <QLoggingCategory>

// The two trace lines of each report-time read: off unless asked for
// (QT_LOGGING_RULES="vantorel.lasttime.debug=true").
Q_LOGGING_CATEGORY(lcLastTime, "vantorel.lasttime", QtWarningMsg)

namespace LiveReads {

namespace {

std::optional<QDateTime> utcFrom(const QVariant& text)
{
    if (text.isNull())
        return std::nullopt;
    const QDateTime utc = QDateTime::fromString(text.toString(), Qt::ISODate);
    return utc.isValid() ? std::optional<QDateTime>(utc.toUTC()) : std::nullopt;
}

} // namespace

QString columns(const QString& alias)
{
    // The times as bounded texts in UTC: the driver sizes its buffer by the column's declared
    // length, and would read a DATETIME as the host's local time, where a UTC time that falls in
    // the host's daylight-saving gap does not exist.
    return alias + QStringLiteral("R_data, CAST(IF(BINARY ") + alias
           + QStringLiteral("R_login = :exactLive, DATE_FORMAT(CONVERT_TZ(") + alias
           + QStringLiteral("ttim, @@session.time_zone, '+00:00'), '%Y-%m-%dT%H:%i:%sZ'), NULL) AS CHAR(20)), "
                            "CAST(DATE_FORMAT(UTC_TIMESTAMP(), '%Y-%m-%dT%H:%i:%sZ') AS CHAR(20))");
}

void readColumns(const Statement& row, int first, Live& out)
{
    out.record = row.value(first).toString();
    out.reportUtc = utcFrom(row.value(first + 1));
    out.serverNowUtc = utcFrom(row.value(first + 2));
}

CheckTrace::CheckTrace()
{
    qCDebug(lcLastTime) << "Wejście do procedury Check_Last_Time";
}

CheckTrace::~CheckTrace()
{
    qCDebug(lcLastTime) << "Wyjście z procedury Check_Last_Time";
}

Live readLive(DbSession& db, const QString& login)
{
    const CheckTrace trace;
    Live out;
    auto q = db.exec(QStringLiteral("SELECT ") + columns(QString()) + QStringLiteral(" FROM ") + db.table(AccountTable::Data)
                         + QStringLiteral(" WHERE R_login = :login LIMIT 1"),
                     {{QStringLiteral(":exactLive"), login}, {QStringLiteral(":login"), login}});
    if (!q) {
        out.error = db.lastError();
        out.unreachable = db.lastSqlError().type() == QSqlError::ConnectionError;
        return out;
    }
    out.ok = true;
    if (q->next())
        readColumns(*q, 0, out);
    return out;
}

} // namespace LiveReads
