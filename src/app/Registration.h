#pragma once

#include "base/Bilingual.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class DbSession;

// Account registration: the field checks, the duplicate rule and the creation of the account.
namespace Registration {

struct Input
{
    QString login;
    QString password;
    QString repeatPassword;
    QString email;
    QString model;
};

// The first of the 18 Polish letters in `s`.
std::optional<QChar> firstPolishLetter(const QString& s);
// The first space or tab in `s`.
std::optional<QChar> firstSpaceOrTab(const QString& s);
// The first character of a login that the cloud's server would not keep as exactly this login: a
// control (NUL, line breaks, C1), format (zero-width, bidi), separator (NBSP and the other
// spaces), private-use, surrogate or unassigned character, a letter that shows as nothing, or one
// beyond the server's three-byte range (an emoji). The cloud refuses the same ones
// (login_problem() in db/accounts.sql).
std::optional<char32_t> firstForbiddenLoginCharacter(const QString& s);
// The first space, control or invisible character of an e-mail address.
std::optional<char32_t> firstForbiddenEmailCharacter(const QString& s);
// The longest login the cloud keeps.
inline constexpr int maxLoginLength = 64;

// The first of the checks that fails, in order, with its message; nullopt when all pass.
// `ssid` is the host's current Wi-Fi network.
std::optional<Bilingual> firstProblem(const Input& in, const QString& ssid);

enum class Duplicate { None, LoginTaken, UnitTaken, EmailTaken };
// Rows (login, EID text) in table order; the last match decides.
Duplicate duplicateOutcome(const QList<QPair<QString, QString>>& rows, const QString& login, const QString& eidText);

struct Outcome
{
    bool ok = false;          // false: the database failed or refused; nothing was created
    Duplicate duplicate = Duplicate::None;
    QString error;
    // The cloud's own refusal of a value the window let through, or of too many registrations:
    // what the user is told instead of `error`.
    std::optional<Bilingual> refusal;
};
// Shared accounts: checks for duplicates (asking only for rows with this login or EID) and creates
// the three rows in one transaction, the password stored as its hash.
// Own accounts: the registrar's one procedure repeats the checks on the server and creates the
// account's database identity with the rows; the password itself never leaves this computer.
Outcome registerAccount(DbSession& db, const Input& in, qint32 eid);

// The messages of the outcome.
Bilingual loginTakenMessage(const QString& login);
Bilingual unitTakenMessage(const QString& eidText);
Bilingual emailTakenMessage(const QString& email);
Bilingual createdMessage();
Bilingual loginLengthMessage();
Bilingual forbiddenLoginCharacterMessage(char32_t c);
Bilingual forbiddenEmailCharacterMessage(char32_t c);
Bilingual tooManyRegistrationsMessage();

} // namespace Registration
