#include "unit/CommandWord.h"

#include "cloud/DatabaseLink.h"

namespace CommandWord {

QString withFlag(const QString& stored, int position)
{
    QString word = stored;
    if (word.isEmpty() || word.startsWith(QLatin1String("____")) || word.size() < position)
        word = idle;
    word[position - 1] = u'1';
    return word;
}

Written setFlag(DbSession& db, const QString& login, int position, const std::optional<QString>& writeParam)
{
    Written out;
    out.ok = db.transaction([&] {
        auto q = db.exec(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :login FOR UPDATE"),
                         {{QStringLiteral(":login"), login}});
        if (!q)
            return false;
        const QString stored = q->next() ? q->value(0).toString() : QString();
        q->finish();
        out.word = withFlag(stored, position);
        if (writeParam
            && !db.exec(QStringLiteral("UPDATE re_parameters SET Write_Param = :param WHERE R_login = :login"),
                        {{QStringLiteral(":param"), *writeParam}, {QStringLiteral(":login"), login}}))
            return false;
        return db.exec(QStringLiteral("UPDATE re_parameters SET R_command = :word WHERE R_login = :login"),
                       {{QStringLiteral(":word"), out.word}, {QStringLiteral(":login"), login}})
            .has_value();
    });
    return out;
}

Read read(DbSession& db, const QString& login)
{
    Read out;
    auto q = db.exec(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :login"),
                     {{QStringLiteral(":login"), login}});
    if (!q)
        return out;
    out.ok = true;
    out.row = q->next();
    if (out.row)
        out.word = q->value(0).toString();
    return out;
}

} // namespace CommandWord
