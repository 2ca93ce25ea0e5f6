#include "cloud/LiveReads.h"

#include "cloud/DatabaseLink.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLastTime, "vantorel.lasttime")

namespace LiveReads {

QString liveRecord(DbSession& db, const QString& login)
{
    auto q = db.exec(QStringLiteral("SELECT R_data FROM re_data WHERE R_login = :login"),
                     {{QStringLiteral(":login"), login}});
    if (!q || !q->next())
        return {};
    return q->value(0).toString();
}

std::optional<QDateTime> lastReportUtc(DbSession& db, const QString& login)
{
    qCDebug(lcLastTime) << "Wejście do procedury Check_Last_Time";
    std::optional<QDateTime> result;
    auto q = db.exec(QStringLiteral("SELECT CONVERT_TZ(ttim, @@session.time_zone, '+00:00') AS ttim "
                                    "FROM re_data WHERE BINARY R_login = :login LIMIT 1"),
                     {{QStringLiteral(":login"), login}});
    if (q && q->next() && !q->value(0).isNull()) {
        // The driver hands DATETIME over as local time; the value is UTC by construction.
        const QDateTime raw = q->value(0).toDateTime();
        if (raw.isValid())
            result = QDateTime(raw.date(), raw.time(), Qt::UTC);
    }
    qCDebug(lcLastTime) << "Wyjście z procedury Check_Last_Time";
    return result;
}

} // namespace LiveReads
