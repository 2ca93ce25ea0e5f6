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

// The 18 Polish letters; `invalid` gets the first one found.
bool ContainsPolishCharsEx(const QString& s, QChar& invalid);
// Space or tab; `invalid` gets the first one found.
bool ContainsWhitespaceChars(const QString& s, QChar& invalid);

// The first of the fifteen checks that fails, in order, with its message; nullopt when all pass.
// `ssid` is the host's current Wi-Fi network.
std::optional<Bilingual> firstProblem(const Input& in, const QString& ssid);

enum class Duplicate { None, LoginTaken, UnitTaken, EmailTaken };
// Rows (login, EID text) in table order; the last match decides.
Duplicate duplicateOutcome(const QList<QPair<QString, QString>>& rows, const QString& login, const QString& eidText);

struct Outcome
{
    bool ok = false;          // false: the database failed; nothing was created
    Duplicate duplicate = Duplicate::None;
    QString error;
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

} // namespace Registration
