#include "cloud/Statement.h"

#include <mysql.h>

#include <cstring>

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

} // namespace

Statement::~Statement()
{
    mysql_stmt_close(m_stmt);
}

// "a = :id AND b = ':x'" becomes "a = ? AND b = ':x'" with the one name ":id". The names keep
// their colon, so the keys in Binds need it too. A name used twice is listed twice and gets its
// value at both places.
std::pair<QByteArray, QStringList> Statement::positional(const QString& sql)
{
    QString text;
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Inside quotes everything is copied untouched, so a colon in a literal is no placeholder.
        // A doubled quote needs no case of its own: the first closes the literal and the second
        // opens it again.
        if (!quote.isNull()) {
            text += c;
            // The character after a backslash is copied with it, so an escaped quote does not end
            // the literal.
            if (c == u'\\' && i + 1 < sql.size())
                text += sql.at(++i);
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            text += c;
            continue;
        }
        // A colon followed by a digit or "=" stays as it is: ":=" and "12:30" are not names.
        if (c == u':' && i + 1 < sql.size() && isNameStart(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'))
                ++end;
            names << sql.mid(i, end - i);
            text += u'?';
            // The loop's ++i then lands on the first character after the name.
            i = end - 1;
            continue;
        }
        text += c;
    }
    return {text.toUtf8(), names};
}

struct Statement::Bound
{
    std::vector<MYSQL_BIND> params;
    std::vector<QByteArray> texts;
    std::vector<long long> numbers;
};

std::unique_ptr<Statement> Statement::prepareAndExec(MYSQL* connection, const QString& sql, const Binds& binds, QSqlError& error,
                                                     bool& executed)
{
    executed = false;
    MYSQL_STMT* stmt = mysql_stmt_init(connection);
    if (!stmt) {
        error = QSqlError(QStringLiteral("Unable to prepare statement"), QString::fromUtf8(mysql_error(connection)),
                          QSqlError::StatementError, QString::number(mysql_errno(connection)));
        return nullptr;
    }
    std::unique_ptr<Statement> out(new Statement(stmt));
    auto [text, names] = positional(sql);
    out->m_names = names;
    // The server learns the number of values only with the statement: it is said beforehand.
    unsigned int count = static_cast<unsigned int>(names.size());
    mysql_stmt_attr_set(stmt, STMT_ATTR_PREBIND_PARAMS, &count);
    Bound bound;
    out->bind(binds, bound);
    if (count > 0 && mysql_stmt_bind_param(stmt, bound.params.data()) != 0) {
        error = out->stmtError(QStringLiteral("Unable to bind value"));
        return nullptr;
    }
    // Prepare and execute leave together; the execution counts as sent from here on.
    executed = true;
    if (mariadb_stmt_execute_direct(stmt, text.constData(), static_cast<size_t>(text.size())) != 0) {
        error = out->stmtError(QStringLiteral("Unable to execute statement"));
        return nullptr;
    }
    // Every placeholder the server counts needs a name here (a bare "?" has none).
    if (mysql_stmt_param_count(stmt) != count) {
        error = QSqlError(QStringLiteral("Unable to prepare statement"),
                          QStringLiteral("%1 placeholders, %2 named").arg(mysql_stmt_param_count(stmt)).arg(count), QSqlError::StatementError);
        return nullptr;
    }
    out->m_affected = static_cast<qint64>(mysql_stmt_affected_rows(stmt));
    if (!out->readRows(error))
        return nullptr;
    return out;
}

// Reads the error the handle holds now, so it belongs right after the call that failed. Code 2013
// (connection lost) becomes a ConnectionError, 1062 (duplicate key) a StatementError.
QSqlError Statement::stmtError(const QString& what) const
{
    const unsigned code = mysql_stmt_errno(m_stmt);
    // The client's own errors about the connection (2000-2999) are connection errors.
    const auto type = code >= 2000 && code < 3000 ? QSqlError::ConnectionError : QSqlError::StatementError;
    return QSqlError(what, QString::fromUtf8(mysql_stmt_error(m_stmt)), type, QString::number(code));
}

void Statement::bind(const Binds& binds, Bound& bound) const
{
    const auto count = static_cast<size_t>(m_names.size());
    bound.params.resize(count);
    bound.texts.resize(count);
    bound.numbers.resize(count);
    for (size_t i = 0; i < count; ++i) {
        MYSQL_BIND& p = bound.params[i];
        std::memset(&p, 0, sizeof p);
        p.buffer_type = MYSQL_TYPE_NULL;
        for (const auto& [name, value] : binds) {
            if (name != m_names.at(static_cast<qsizetype>(i)))
                continue;
            if (value.isNull())
                break;
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Bool:
                bound.numbers[i] = value.toLongLong();
                p.buffer_type = MYSQL_TYPE_LONGLONG;
                p.buffer = &bound.numbers[i];
                break;
            case QMetaType::QByteArray:
                bound.texts[i] = value.toByteArray();
                p.buffer_type = MYSQL_TYPE_BLOB;
                break;
            default:
                bound.texts[i] = value.toString().toUtf8();
                p.buffer_type = MYSQL_TYPE_STRING;
                break;
            }
            if (p.buffer_type == MYSQL_TYPE_STRING || p.buffer_type == MYSQL_TYPE_BLOB) {
                QByteArray& bytes = bound.texts[i];
                p.buffer = bytes.data();
                p.buffer_length = static_cast<unsigned long>(bytes.size());
            }
            break;
        }
    }
}

bool Statement::exec(const Binds& binds, QSqlError& error)
{
    finish();
    Bound bound;
    bind(binds, bound);
    if (!m_names.isEmpty() && mysql_stmt_bind_param(m_stmt, bound.params.data()) != 0) {
        error = stmtError(QStringLiteral("Unable to bind value"));
        return false;
    }
    if (mysql_stmt_execute(m_stmt) != 0) {
        error = stmtError(QStringLiteral("Unable to execute statement"));
        return false;
    }
    m_affected = static_cast<qint64>(mysql_stmt_affected_rows(m_stmt));
    return readRows(error);
}

bool Statement::readRows(QSqlError& error)
{
    const unsigned columns = mysql_stmt_field_count(m_stmt);
    // A statement without a result set, such as an UPDATE, succeeds with no rows.
    if (columns == 0)
        return true;
    MYSQL_RES* meta = mysql_stmt_result_metadata(m_stmt);
    const my_bool updateMaxLength = 1;
    // Must be set before the result is stored: the client works out max_length while storing, and
    // the buffers below are sized from it.
    mysql_stmt_attr_set(m_stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    if (mysql_stmt_store_result(m_stmt) != 0) {
        error = stmtError(QStringLiteral("Unable to store statement results"));
        if (meta)
            mysql_free_result(meta);
        return false;
    }
    // Every column as text, in a buffer as long as its longest value in this result.
    std::vector<MYSQL_BIND> out(columns);
    std::vector<QByteArray> buffers(columns);
    std::vector<unsigned long> lengths(columns);
    std::vector<my_bool> nulls(columns);
    MYSQL_FIELD* fields = meta ? mysql_fetch_fields(meta) : nullptr;
    for (unsigned c = 0; c < columns; ++c) {
        std::memset(&out[c], 0, sizeof out[c]);
        // The extra byte keeps the buffer from being empty when a column holds only empty values.
        // Without metadata each column gets 256 bytes.
        buffers[c].resize(static_cast<qsizetype>(fields ? fields[c].max_length + 1 : 256));
        out[c].buffer_type = MYSQL_TYPE_STRING;
        out[c].buffer = buffers[c].data();
        out[c].buffer_length = static_cast<unsigned long>(buffers[c].size());
        out[c].length = &lengths[c];
        out[c].is_null = &nulls[c];
    }
    // fields points into meta, so it is freed only after the buffers have been sized.
    if (meta)
        mysql_free_result(meta);
    if (mysql_stmt_bind_result(m_stmt, out.data()) != 0) {
        error = stmtError(QStringLiteral("Unable to bind outvalues"));
        mysql_stmt_free_result(m_stmt);
        return false;
    }
    int status = 0;
    // A row with a cut value is kept. The loop ends at the end of the data or on an error, which
    // is status 1.
    while ((status = mysql_stmt_fetch(m_stmt)) == 0 || status == MYSQL_DATA_TRUNCATED) {
        QList<QVariant> row;
        row.reserve(columns);
        for (unsigned c = 0; c < columns; ++c) {
            if (nulls[c]) {
                row << QVariant();
                continue;
            }
            // lengths holds the full length even when the value was cut: with 300 bytes in a
            // 256-byte buffer, only 256 may be read.
            const auto size = static_cast<qsizetype>(qMin<unsigned long>(lengths[c], out[c].buffer_length));
            row << QVariant(QString::fromUtf8(buffers[c].constData(), size));
        }
        m_rows << row;
    }
    mysql_stmt_free_result(m_stmt);
    if (status == 1) {
        error = stmtError(QStringLiteral("Unable to fetch row"));
        // Rows fetched before the error are dropped, so a partial result is never taken for a
        // whole one.
        m_rows.clear();
        return false;
    }
    return true;
}

// With two rows m_row goes from -1 to 0 to 1; the next call returns false and leaves it at 1, so
// value() still reads the last row.
bool Statement::next()
{
    if (m_row + 1 >= m_rows.size())
        return false;
    ++m_row;
    return true;
}

// Before the first next(), or for a column out of range, the result is an invalid QVariant, which
// looks the same as an SQL NULL.
QVariant Statement::value(int column) const
{
    if (m_row < 0 || m_row >= m_rows.size() || column < 0 || column >= m_rows.at(m_row).size())
        return {};
    return m_rows.at(m_row).at(column);
}

// The handle and m_names stay, so the statement can be executed again without a new prepare().
void Statement::finish()
{
    m_rows.clear();
    m_row = -1;
    m_affected = 0;
}
