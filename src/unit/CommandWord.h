#pragma once

#include <QString>

#include <optional>

class DbSession;

// The 16-character command word in re_parameters.R_command: each position is one request to
// the unit.
namespace CommandWord {

constexpr int parametersWritten = 1;
constexpr int filterReset = 3;
constexpr int configMode = 6;        // the unit opens its configuration network
constexpr int wifiModuleUpdate = 7;  // the unit updates its Wi-Fi module; it answers 0 (done) or 2 (failed)
constexpr int length = 16;
inline const QString idle = QStringLiteral("0000000000000000");

struct Written
{
    bool ok = false;   // false: the database failed, or the account has no row; nothing was stored
    bool busy = false; // not written: the flag was still set (the unit may be reading the previous record)
    // The statement reached the server but its answer was lost, and the row does not tell whether
    // it was applied (the unit may have acted on it already): it is not sent again.
    bool unknown = false;
};

// How a position is set, in the statement itself: the stored word with the value at `position`
// (1-based), every other position kept. An empty word or one starting with "____" counts as no
// word and starts from all zeros; so does a word too short to hold the position. A position
// outside 1..16 is refused: nothing is written.
//
// Sets the flag in one statement that computes the word from the stored one under the row's lock,
// so a change the unit makes meanwhile is never overwritten. With `writeParam`, stores the written
// parameter record in the same statement. With `unlessSet`, writes nothing while the flag is still
// set (busy). An account without a row is a failure: there is nothing to set. A statement whose
// answer is lost is never simply sent again: the row says whether it was applied (its record is
// there, or its flag still set), and if it cannot, the outcome is unknown.
Written setFlag(DbSession& db, const QString& login, int position, const std::optional<QString>& writeParam = {},
                bool unlessSet = false);

struct Read
{
    bool ok = false;  // false: database error
    bool row = false; // false: no row for this login
    QString word;
};
Read read(DbSession& db, const QString& login);

// Sets one position to `value` and leaves every other request as it is, in one statement that
// computes the word under the row's lock. Only the account whose login matches exactly, letter case too.
Written setPosition(DbSession& db, const QString& login, int position, QChar value);
// Reads the word of the account whose login matches exactly.
Read readExact(DbSession& db, const QString& login);

// Position 6 is "1": the unit is asked to be in configuration mode (a shorter word: not asked).
bool configModeRequested(const QString& word);
enum class WifiModuleUpdate { Pending, Succeeded, Failed };
// Position 7 as the unit answers it; a word under 8 characters is not judged.
WifiModuleUpdate wifiModuleUpdateState(const QString& word);

} // namespace CommandWord
