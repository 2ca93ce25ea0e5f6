#include "cloud/LiveReads.h"

#include "cloud/DatabaseLink.h"

#include <QLoggingCategory>

// The two trace lines of each report-time read: off unless asked for
// (QT_LOGGING_RULES="vantorel.lasttime.debug=true").
Q_LOGGING_CATEGORY(lcLastTime, "vantorel.lasttime", QtWarningMsg)

namespace LiveReads {

QString liveRecord(DbSession& db, const QString& login)
{
    auto q = db.exec(QStringLiteral("SELECT R_data FROM ") + db.table(AccountTable::Data) + QStringLiteral(" WHERE R_login = :login"),
                     {{QStringLiteral(":login"), login}});
    if (!q || !q->next())
        return {};
    return q->value(0).toString();
}

std::optional<QDateTime> lastReportUtc(DbSession& db, const QString& login)
{
    qCDebug(lcLastTime) << "Wejście do procedury Check_Last_Time";
    std::optional<QDateTime> result;
    // As text: the driver would read a DATETIME as the host's local time, and a UTC time that falls
    // in the host's daylight-saving gap does not exist there.
    auto q = db.exec(QStringLiteral("SELECT DATE_FORMAT(CONVERT_TZ(ttim, @@session.time_zone, '+00:00'), '%Y-%m-%dT%H:%i:%sZ') "
                                    "AS ttim FROM ")
                         + db.table(AccountTable::Data) + QStringLiteral(" WHERE R_login = :login AND BINARY R_login = :exact LIMIT 1"),
                     {{QStringLiteral(":login"), login}, {QStringLiteral(":exact"), login}});
    if (q && q->next() && !q->value(0).isNull()) {
        const QDateTime utc = QDateTime::fromString(q->value(0).toString(), Qt::ISODate);
        if (utc.isValid())
            result = utc.toUTC();
    }
    qCDebug(lcLastTime) << "Wyjście z procedury Check_Last_Time";
    return result;
}

Live readLive(DbSession& db, const QString& login)
{
    qCDebug(lcLastTime) << "Wejście do procedury Check_Last_Time";
    Live out;
    // The time as a bounded text: the driver sizes its buffer by the column's declared length.
    auto q = db.exec(QStringLiteral("SELECT R_data, CAST(IF(BINARY R_login = :exact, DATE_FORMAT(CONVERT_TZ(ttim, "
                                    "@@session.time_zone, '+00:00'), '%Y-%m-%dT%H:%i:%sZ'), NULL) AS CHAR(20)) "
                                    "FROM ")
                         + db.table(AccountTable::Data) + QStringLiteral(" WHERE R_login = :login LIMIT 1"),
                     {{QStringLiteral(":exact"), login}, {QStringLiteral(":login"), login}});
    if (!q) {
        out.error = db.lastError();
        out.unreachable = db.lastSqlError().type() == QSqlError::ConnectionError;
        return out;
    }
    out.ok = true;
    if (q->next()) {
        out.record = q->value(0).toString();
        if (!q->value(1).isNull()) {
            const QDateTime utc = QDateTime::fromString(q->value(1).toString(), Qt::ISODate);
            if (utc.isValid())
                out.reportUtc = utc.toUTC();
        }
    }
    qCDebug(lcLastTime) << "Wyjście z procedury Check_Last_Time";
    return out;
}

} // namespace LiveReads
