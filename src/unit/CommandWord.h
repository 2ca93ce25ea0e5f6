#pragma once

#include <QString>

#include <optional>

class DbSession;

// The 16-character command word in re_parameters.R_command: each position is one request to
// the unit.
namespace CommandWord {

constexpr int parametersWritten = 1;
constexpr int filterReset = 3;
inline const QString idle = QStringLiteral("0000000000000000");

// The stored word with "1" at `position` (1-based). An empty word or one starting with "____"
// counts as no word and starts from all zeros; so does a word too short to hold the position.
QString withFlag(const QString& stored, int position);

struct Written
{
    bool ok = false;  // false: the database failed and nothing was stored
    QString word;     // the word written
};

// Sets the flag in one transaction that locks the row while it reads, so a change the unit makes
// meanwhile is never overwritten. With `writeParam`, stores the written parameter record in the
// same transaction, before the word.
Written setFlag(DbSession& db, const QString& login, int position, const std::optional<QString>& writeParam = {});

struct Read
{
    bool ok = false;  // false: database error
    bool row = false; // false: no row for this login
    QString word;
};
Read read(DbSession& db, const QString& login);

} // namespace CommandWord
