#pragma once

#include <QList>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

struct st_mysql;
struct st_mysql_stmt;

// A statement prepared on the server once per connection and executed as often as needed with
// bound values: one round trip per execution, the first included (it is prepared and executed in
// one exchange). (Qt's driver resets a prepared statement on the server before each execution, a
// second round trip on every poll.) Placeholders are named (":login"); values go to the server as
// bound parameters, never into the statement's text. The whole result is read at once: every
// statement of this program reads a row or a few.
class Statement
{
public:
    using Binds = std::vector<std::pair<QString, QVariant>>;

    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares `sql` and runs it with `binds` in one round trip. Null with `error` set when the
    // server refuses the text or the statement fails; `executed` says whether the statement was
    // sent at all (then a connection lost before its answer leaves its outcome unknown).
    static std::unique_ptr<Statement> prepareAndExec(st_mysql* connection, const QString& sql, const Binds& binds, QSqlError& error,
                                                     bool& executed);

    // Binds the values by name (a name missing from `binds` is NULL) and runs the statement again.
    bool exec(const Binds& binds, QSqlError& error);

    // Reading the result, as with QSqlQuery: next() moves to the first row, then on. Values are
    // text (or null); QVariant converts them to numbers.
    bool next();
    QVariant value(int column) const;
    qint64 numRowsAffected() const { return m_affected; }
    // Forgets the rows read.
    void finish();

    // The text the server gets, with "?" for each placeholder, and the placeholders' names in order.
    static std::pair<QByteArray, QStringList> positional(const QString& sql);

private:
    explicit Statement(st_mysql_stmt* stmt) : m_stmt(stmt) {}
    QSqlError stmtError(const QString& what) const;
    // The values bound by name, and the storage they point into.
    struct Bound;
    void bind(const Binds& binds, Bound& bound) const;
    bool readRows(QSqlError& error);

    st_mysql_stmt* m_stmt;
    QStringList m_names;
    QList<QList<QVariant>> m_rows;
    qsizetype m_row = -1;
    qint64 m_affected = 0;
};
