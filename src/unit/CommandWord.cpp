#include "unit/CommandWord.h"

#include "cloud/DatabaseLink.h"

namespace CommandWord {

namespace {
const QString exactLogin = QStringLiteral("R_login = :login AND BINARY R_login = :exact");
DbSession::Binds loginBinds(const QString& login)
{
    return {{QStringLiteral(":login"), login}, {QStringLiteral(":exact"), login}};
}

Read readWhere(DbSession& db, const QString& where, const DbSession::Binds& binds)
{
    Read out;
    // What decides a save or follows one: as the cluster committed it, the unit's writes included.
    const DbSession::CausalScope causal(db);
    auto q = db.exec(QStringLiteral("SELECT R_command FROM ") + db.table(AccountTable::Parameters) + QStringLiteral(" WHERE ") + where,
                     binds);
    if (!q)
        return out;
    out.ok = true;
    out.row = q->next();
    if (out.row) {
        out.word = q->value(0).toString();
        db.noteCommandWord(out.word);
    }
    return out;
}

// The answer to a write was lost with its connection. Whether it was applied is read from the row
// (on a new connection): a parameter record is there or it is not, and when it is not, nothing of
// the statement was applied, so it may go once more; a flag alone that is set may be this write or
// one still waiting, either way it is there; a flag that is clear may have been applied and acted
// on by the unit already, or never applied: unknown.
Written resolveLostAnswer(DbSession& db, const QString& sql, const DbSession::Binds& binds, const QString& where,
                          const DbSession::Binds& whereBinds, int position, QChar value, const std::optional<QString>& writeParam)
{
    Written out;
    auto row = db.exec(QStringLiteral("SELECT R_command, Write_Param FROM ") + db.table(AccountTable::Parameters) + QStringLiteral(" WHERE ")
                           + where,
                       whereBinds);
    if (!row) {
        out.unknown = true;
        return out;
    }
    if (!row->next())
        return out; // no row: nothing could have been stored
    const QString word = row->value(0).toString();
    if (writeParam) {
        if (!row->value(1).isNull() && row->value(1).toString() == *writeParam) {
            out.ok = true;
            return out;
        }
        // Not there: the lost statement changed nothing. Once more, as a new statement.
        auto again = db.exec(sql, binds, DbSession::Retry::Never);
        if (!again) {
            out.unknown = db.lastOutcomeUnknown();
            return out;
        }
        out.ok = again->numRowsAffected() > 0;
        out.busy = !out.ok;
        return out;
    }
    if (word.size() >= position && word.at(position - 1) == value) {
        out.ok = true;
        return out;
    }
    out.unknown = true;
    return out;
}

// One UPDATE computes the new word from the stored one: the statement's row lock covers the read,
// so a request the unit or another window sets meanwhile is never overwritten, and it costs one
// round trip.
Written writePosition(DbSession& db, const QString& where, const DbSession::Binds& whereBinds, int position,
                      QChar value, const std::optional<QString>& writeParam, bool unlessSet)
{
    Written out;
    DbSession::Binds binds = whereBinds;
    if (position < 1 || position > length)
        return out;
    QString sql = QStringLiteral("UPDATE ") + db.table(AccountTable::Parameters) + QStringLiteral(" SET ");
    if (writeParam) {
        sql += QStringLiteral("Write_Param = :param, ");
        binds.emplace_back(QStringLiteral(":param"), *writeParam);
    }
    sql += QStringLiteral("R_command = INSERT(IF(R_command IS NULL OR CHAR_LENGTH(R_command) < :len OR LEFT(R_command, 4) = '____', "
                          "'0000000000000000', R_command), :pos, 1, :value) WHERE ")
         + where;
    binds.emplace_back(QStringLiteral(":len"), position);
    binds.emplace_back(QStringLiteral(":pos"), position);
    binds.emplace_back(QStringLiteral(":value"), QString(value));
    if (unlessSet) {
        sql += QStringLiteral(" AND NOT (CHAR_LENGTH(COALESCE(R_command, '')) >= :setLen AND SUBSTRING(COALESCE(R_command, ''), :setPos, 1) = '1')");
        binds.emplace_back(QStringLiteral(":setLen"), position);
        binds.emplace_back(QStringLiteral(":setPos"), position);
    }
    const DbSession::CausalScope causal(db);
    auto q = db.exec(sql, binds, DbSession::Retry::Never);
    if (!q && db.lastOutcomeUnknown())
        return resolveLostAnswer(db, sql, binds, where, whereBinds, position, value, writeParam);
    if (!q)
        return out;
    if (q->numRowsAffected() > 0) {
        out.ok = true;
        return out;
    }
    // Nothing changed. Either there is no row, or the statement left the row as it was: with
    // `unlessSet` only because the flag was still set then (a row it matched always changes);
    // without, because the word already held the value. Only the row's existence is read now: what
    // the word holds by this time (the unit may have cleared the flag since) decides nothing.
    // One thing more: the record waiting there may be this very record, stored by an earlier try
    // whose answer was lost on the way. Then it is stored, not busy: storing it again would have
    // the unit take it twice.
    auto waiting = db.exec(QStringLiteral("SELECT Write_Param FROM ") + db.table(AccountTable::Parameters) + QStringLiteral(" WHERE ") + where,
                           whereBinds);
    const bool row = waiting && waiting->next();
    const bool ours = row && writeParam && !waiting->value(0).isNull() && waiting->value(0).toString() == *writeParam;
    out.busy = row && unlessSet && !ours;
    out.ok = row && (!unlessSet || ours);
    return out;
}
} // namespace

Written setFlag(DbSession& db, const QString& login, int position, const std::optional<QString>& writeParam, bool unlessSet)
{
    return writePosition(db, QStringLiteral("R_login = :login"), {{QStringLiteral(":login"), login}}, position, u'1',
                         writeParam, unlessSet);
}

Written setPosition(DbSession& db, const QString& login, int position, QChar value)
{
    return writePosition(db, exactLogin, loginBinds(login), position, value, std::nullopt, false);
}

Read read(DbSession& db, const QString& login)
{
    return readWhere(db, QStringLiteral("R_login = :login"), {{QStringLiteral(":login"), login}});
}

Read readExact(DbSession& db, const QString& login)
{
    return readWhere(db, exactLogin, loginBinds(login));
}

bool configModeRequested(const QString& word)
{
    return word.size() >= configMode && word.at(configMode - 1) == u'1';
}

WifiModuleUpdate wifiModuleUpdateState(const QString& word)
{
    if (word.size() < 8)
        return WifiModuleUpdate::Pending;
    if (word.at(wifiModuleUpdate - 1) == u'0')
        return WifiModuleUpdate::Succeeded;
    if (word.at(wifiModuleUpdate - 1) == u'2')
        return WifiModuleUpdate::Failed;
    return WifiModuleUpdate::Pending;
}

} // namespace CommandWord
