#include "unit/CommandWord.h"

#include "cloud/DatabaseLink.h"

namespace CommandWord {

std::optional<QString> withFlag(const QString& stored, int position)
{
    return withPosition(stored, position, u'1');
}

Written setFlag(DbSession& db, const QString& login, int position, const std::optional<QString>& writeParam, bool unlessSet)
{
    Written out;
    out.ok = db.transaction([&] {
        auto q = db.exec(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :login FOR UPDATE"),
                         {{QStringLiteral(":login"), login}});
        if (!q || !q->next())
            return false; // no row: an UPDATE would touch nothing
        const QString stored = q->value(0).toString();
        q->finish();
        if (unlessSet && stored.size() >= position && position >= 1 && stored.at(position - 1) == u'1') {
            out.busy = true;
            return false; // nothing written; the lock is released
        }
        const std::optional<QString> word = withFlag(stored, position);
        if (!word)
            return false;
        out.word = *word;
        if (writeParam
            && !db.exec(QStringLiteral("UPDATE re_parameters SET Write_Param = :param WHERE R_login = :login"),
                        {{QStringLiteral(":param"), *writeParam}, {QStringLiteral(":login"), login}}))
            return false;
        return db.exec(QStringLiteral("UPDATE re_parameters SET R_command = :word WHERE R_login = :login"),
                       {{QStringLiteral(":word"), out.word}, {QStringLiteral(":login"), login}})
             != nullptr;
    });
    return out;
}

std::optional<QString> withPosition(const QString& stored, int position, QChar value)
{
    if (position < 1 || position > length)
        return std::nullopt;
    QString word = stored;
    if (word.isEmpty() || word.startsWith(QLatin1String("____")) || word.size() < position)
        word = idle;
    word[position - 1] = value;
    return word;
}

namespace {
const QString exactLogin = QStringLiteral("R_login = :login AND BINARY R_login = :exact");
DbSession::Binds loginBinds(const QString& login)
{
    return {{QStringLiteral(":login"), login}, {QStringLiteral(":exact"), login}};
}

Read readWhere(DbSession& db, const QString& where, const DbSession::Binds& binds)
{
    Read out;
    auto q = db.exec(QStringLiteral("SELECT R_command FROM re_parameters WHERE ") + where, binds);
    if (!q)
        return out;
    out.ok = true;
    out.row = q->next();
    if (out.row)
        out.word = q->value(0).toString();
    return out;
}
} // namespace

Written setPosition(DbSession& db, const QString& login, int position, QChar value)
{
    Written out;
    if (position < 1 || position > length)
        return out;
    bool row = false;
    const bool committed = db.transaction([&] {
        auto q = db.exec(QStringLiteral("SELECT R_command FROM re_parameters WHERE ") + exactLogin + QStringLiteral(" FOR UPDATE"),
                         loginBinds(login));
        if (!q)
            return false;
        row = q->next();
        if (!row)
            return false; // no account row: nothing to change
        const QString stored = q->value(0).toString();
        q->finish();
        out.word = *withPosition(stored, position, value);
        DbSession::Binds binds = loginBinds(login);
        binds.emplace_back(QStringLiteral(":word"), out.word);
        return db.exec(QStringLiteral("UPDATE re_parameters SET R_command = :word WHERE ") + exactLogin, binds) != nullptr;
    });
    out.ok = committed && row;
    return out;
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
