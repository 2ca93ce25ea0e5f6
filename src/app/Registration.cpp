/*
 * Checks a registration form, creates the account and words the answers for the user.
 * firstProblem() needs no database and registerAccount() does not repeat it, so callers run it
 * first. With own accounts the server's procedure decides and creates; with shared accounts the
 * program looks for duplicates, hashes the password and inserts three rows in one transaction.
 * Both report through Outcome, where ok means a definite answer from the database: an account was
 * created only if ok is set and duplicate is None.
 */
#include "app/Registration.h"

#include "app/PasswordHash.h"
#include "cloud/DatabaseLink.h"
#include "cloud/IdentityKey.h"

namespace Registration {

// Returns the first match in the order of s, so "zażółć" gives ż. Both cases are listed because
// contains() is case-sensitive by default. Other accented letters, such as é, are not matched.
std::optional<QChar> firstPolishLetter(const QString& s)
{
    static const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    for (QChar c : s) {
        if (polish.contains(c))
            return c;
    }
    return std::nullopt;
}

std::optional<QChar> firstSpaceOrTab(const QString& s)
{
    for (QChar c : s) {
        if (c == u' ' || c == u'\t')
            return c;
    }
    return std::nullopt;
}

namespace {

// Controls, format characters (zero-width, bidi), separators (every space, line and paragraph
// separators), private use, surrogates and unassigned code points.
bool isControlOrInvisible(char32_t c)
{
    // The plain space U+0020 is a Separator_Space, and the e-mail check relies on this to refuse
    // ordinary spaces. Unassigned is judged by Qt's own Unicode tables, so a character newer than
    // those tables is refused too.
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Letters and marks that show as nothing: the combining grapheme joiner, the Hangul and Khmer
// fillers, the Mongolian and the standard variation selectors, the blank Braille pattern.
bool isBlankLetter(char32_t c)
{
    // To Unicode U+3164 is a letter and U+2800 a symbol, so the category test lets them pass.
    // Without this list "adam1234" and "adam1234" followed by U+3164 would look alike on screen
    // and yet be two logins.
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F)
        || c == 0x2800 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0;
}

} // namespace

std::optional<char32_t> firstForbiddenLoginCharacter(const QString& s)
{
    // toUcs4() joins surrogate pairs, so an emoji such as U+1F600 is tested and reported as one
    // character; a loop over QChar would report half of it.
    for (char32_t c : s.toUcs4()) {
        // The server's user table holds three bytes a character: nothing beyond U+FFFF.
        if (isControlOrInvisible(c) || isBlankLetter(c) || c > 0xFFFF)
            return c;
    }
    return std::nullopt;
}

std::optional<char32_t> firstForbiddenEmailCharacter(const QString& s)
{
    // Narrower than the login check: blank letters and characters beyond U+FFFF pass here.
    for (char32_t c : s.toUcs4()) {
        if (isControlOrInvisible(c))
            return c;
    }
    return std::nullopt;
}

// The first problem found is the one returned, so the order of the tests decides what the user
// reads. The network comes first because no change to the form would help while it is the wrong
// one.
std::optional<Bilingual> firstProblem(const Input& in, const QString& ssid)
{
    auto same = [](const char* text) {
        const QString t = QString::fromLatin1(text);
        return Bilingual{t, t};
    };
    if (ssid == QLatin1String("Vantorel_Config"))
        return Bilingual{QStringLiteral("Rozłącz się z siecią Vantorel_Config i połącz z siecią z dostępem do internetu w celu rejestracji."),
                         QStringLiteral("Disconnect from the Vantorel_Config network and connect to a network with internet access to complete registration.")};
    if (in.login.isEmpty())
        return same("Enter Login");
    // size() counts UTF-16 units, so four emoji make 8 and pass this minimum;
    // firstForbiddenLoginCharacter() stops them further down. The maximum is counted in whole
    // characters instead.
    if (in.login.size() < 8)
        return same("Login min 8 sighns.");
    if (in.password.isEmpty() || in.repeatPassword.isEmpty())
        return same("Enter Password");
    if (in.password != in.repeatPassword)
        return same("Passwords Do Not The Same");
    if (in.password.size() < 8 || in.repeatPassword.size() < 8)
        return same("Password min 8 sighns.");
    if (in.email.isEmpty())
        return same("Enter Email");
    if (in.email.size() < 6)
        return same("Email min 6 sighns.");
    if (in.model.isEmpty())
        return same("Enter Your Device Model");
    const auto quoted = [](QChar c) { return QStringLiteral("\"%1\"").arg(c); };
    if (const auto c = firstPolishLetter(in.login))
        return Bilingual{QStringLiteral("Login niemoze zawierac polskich znakow. Niedozwolony znak: ") + quoted(*c),
                         QStringLiteral("Login cannot contain Polish characters. Invalid character: ") + quoted(*c)};
    if (firstSpaceOrTab(in.login))
        return Bilingual{QStringLiteral("Login nie może zawierać spacji. Niedozwolony znak"),
                         QStringLiteral("Login cannot contain spaces. Invalid character")};
    if (const auto c = firstPolishLetter(in.password))
        return Bilingual{QStringLiteral("Haslo niemoze zawierac polskich znakow. Niedozwolony znak: ") + quoted(*c),
                         QStringLiteral("Password cannot contain Polish characters. Invalid character: ") + quoted(*c)};
    if (firstSpaceOrTab(in.password))
        return Bilingual{QStringLiteral("Hasło nie może zawierać spacji. Niedozwolony znak"),
                         QStringLiteral("Password cannot contain spaces. Invalid character")};
    // What the cloud would refuse, said before anything is sent.
    if (in.login.toUcs4().size() > maxLoginLength)
        return loginLengthMessage();
    if (const auto c = firstForbiddenLoginCharacter(in.login))
        return forbiddenLoginCharacterMessage(*c);
    if (const auto c = firstForbiddenEmailCharacter(in.email))
        return forbiddenEmailCharacterMessage(*c);
    return std::nullopt;
}

// Each pair is (login, EID), and a later row that matches overrides an earlier one. For login
// "anna1234" and EID "9", the rows ("anna1234", "7") and ("jan12345", "9") give LoginTaken first
// and end as UnitTaken; in reverse order they end as LoginTaken. One row that matches both is
// UnitTaken.
Duplicate duplicateOutcome(const QList<QPair<QString, QString>>& rows, const QString& login, const QString& eidText)
{
    Duplicate result = Duplicate::None;
    for (const auto& [rowLogin, rowEid] : rows) {
        if (rowLogin == login) {
            result = Duplicate::LoginTaken;
            if (rowEid == eidText)
                result = Duplicate::UnitTaken;
        } else if (rowEid == eidText) {
            result = Duplicate::UnitTaken;
        }
    }
    // A row that the database matched without regard to case, such as "Anna1234" for "anna1234",
    // passes both tests and leaves None. The INSERT in registerAccount() then meets the unique
    // key.
    return result;
}

namespace {

// What the registration procedure's refusals mean (db/accounts.sql).
Outcome registerOwnAccount(DbSession& db, const Input& in, const QString& eidText)
{
    Outcome out;
    const QString key = IdentityKey::fromPassword(in.password);
    if (key.isEmpty()) {
        out.error = QStringLiteral("the password could not be turned into a key");
        return out;
    }
    // Never run twice: after a lost answer the second call would find its own account "taken".
    if (db.exec(QStringLiteral("CALL register_account(:login, :key, :email, :model, :eid)"),
                {{QStringLiteral(":login"), in.login}, {QStringLiteral(":key"), key}, {QStringLiteral(":email"), in.email},
                 {QStringLiteral(":model"), in.model}, {QStringLiteral(":eid"), eidText}},
                DbSession::Retry::Never)) {
        out.ok = true;
        return out;
    }
    // The three duplicate codes are answers, not failures, and end below with ok set. Any other
    // code keeps the database's error text and returns early.
    const QString code = db.lastErrorCode();
    if (code == QLatin1String("30010"))
        out.duplicate = Duplicate::LoginTaken;
    else if (code == QLatin1String("30011"))
        out.duplicate = Duplicate::UnitTaken;
    else if (code == QLatin1String("30012"))
        out.duplicate = Duplicate::EmailTaken;
    else {
        out.error = db.lastError();
        // The refusal codes do not say which character was meant, so the local check searches the
        // input again. If it finds none, value_or(0) makes the message leave the code point out.
        if (code == QLatin1String("30001"))
            out.refusal = loginLengthMessage();
        else if (code == QLatin1String("30002"))
            out.refusal = forbiddenLoginCharacterMessage(firstForbiddenLoginCharacter(in.login).value_or(0));
        else if (code == QLatin1String("30016"))
            out.refusal = forbiddenEmailCharacterMessage(firstForbiddenEmailCharacter(in.email).value_or(0));
        else if (code == QLatin1String("30015"))
            out.refusal = tooManyRegistrationsMessage();
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace

Outcome registerAccount(DbSession& db, const Input& in, qint32 eid)
{
    if (db.endpoint().accounts == AccountMode::Own) {
        const Outcome out = registerOwnAccount(db, in, QString::number(eid));
        // Every client shares the registrar and the cloud caps its connections: this one is not
        // held while the program waits for a login.
        db.close();
        return out;
    }
    Outcome out;
    const QString eidText = QString::number(eid);
    // Up to two different accounts can match, one by login and one by unit. ORDER BY fixes their
    // order, which matters because duplicateOutcome() lets the last match decide.
    auto rows = db.exec(QStringLiteral("SELECT EID, R_login FROM re_customers WHERE R_login = :login OR EID = :eid ORDER BY id"),
                        {{QStringLiteral(":login"), in.login}, {QStringLiteral(":eid"), eidText}});
    if (!rows) {
        out.error = db.lastError();
        return out;
    }
    // The SELECT gives EID before login, but duplicateOutcome() takes the login first, hence index
    // 1 before index 0.
    QList<QPair<QString, QString>> found;
    while (rows->next())
        found.append({rows->value(1).toString(), rows->value(0).toString()});
    rows->finish();
    out.ok = true;
    out.duplicate = duplicateOutcome(found, in.login, eidText);
    if (out.duplicate != Duplicate::None)
        return out;

    // Argon2id is slow on purpose, so the hash is made only once no duplicate was found, and
    // before the transaction opens, which would otherwise stay open meanwhile.
    const QString hash = PasswordHash::hash(in.password);
    if (hash.isEmpty()) {
        out.ok = false;
        out.error = QStringLiteral("the password could not be hashed");
        return out;
    }
    // The transaction hands back just a bool, so the reason for a failed INSERT leaves the lambda
    // through this flag. It is also set when another client takes the same login between the
    // SELECT above and the INSERT.
    bool loginClash = false;
    // All three rows or none: a failure half-way must not leave half an account.
    out.ok = db.transaction([&] {
        const DbSession::Binds account{{QStringLiteral(":aa"), eidText}, {QStringLiteral(":bb"), in.login},
                                       {QStringLiteral(":cc"), hash},    {QStringLiteral(":dd"), in.email},
                                       {QStringLiteral(":ee"), in.model}};
        if (!db.exec(QStringLiteral("INSERT INTO re_customers ( EID, R_login, R_pass , R_email , Central_model) "
                                    "VALUES(:aa, :bb , :cc ,:dd ,:ee)"),
                     account)) {
            // The login differs from a stored one only in letter case: the unique key says no.
            loginClash = db.lastError().contains(QLatin1String("Duplicate entry"));
            return false;
        }
        // exec() gives null on failure, so the && skips the last INSERT when this one fails, and
        // either failure makes the lambda return false.
        return db.exec(QStringLiteral("INSERT INTO re_parameters ( EID, R_login, Dev_param, R_command) VALUES(:aa, :bb, :cc, :dd)"),
                       {{QStringLiteral(":aa"), eidText}, {QStringLiteral(":bb"), in.login},
                        {QStringLiteral(":cc"), QStringLiteral("0T000L0_")}, {QStringLiteral(":dd"), QStringLiteral("0000000000000000")}})
                    != nullptr
               && db.exec(QStringLiteral("INSERT INTO re_data ( EID, R_login, R_Data) VALUES(:aa, :bb , :cc)"),
                          {{QStringLiteral(":aa"), eidText}, {QStringLiteral(":bb"), in.login},
                           {QStringLiteral(":cc"), QStringLiteral("0000000000000000")}})
                       != nullptr;
    });
    // A clash becomes the same answer that duplicateOutcome() gives for a taken login, so callers
    // handle both alike.
    if (!out.ok && loginClash) {
        out.ok = true;
        out.duplicate = Duplicate::LoginTaken;
    } else if (!out.ok) {
        out.error = db.lastError();
    }
    return out;
}

Bilingual loginTakenMessage(const QString& login)
{
    return {QStringLiteral("Konto ") + login + QStringLiteral(" juz bylo wczesniej zarejestrowane !!! Prosze uzyc inny Login"),
            QStringLiteral("Profile ") + login + QStringLiteral(" already exist !!! Enter different Login")};
}

Bilingual unitTakenMessage(const QString& eidText)
{
    return {QStringLiteral("Numer urzadzenia EID ") + eidText
                + QStringLiteral(" juz jest zarejestrowane !!! Mozna sie zalogowac przy pomocy Loginy i hasla podanego podczas rejestracji"),
            QStringLiteral("Device EID ") + eidText + QStringLiteral(" already registered !!! Please Login")};
}

Bilingual emailTakenMessage(const QString& email)
{
    return {QStringLiteral("Adres e-mail ") + email + QStringLiteral(" jest już przypisany do innego konta. Podaj inny adres."),
            QStringLiteral("The e-mail address ") + email + QStringLiteral(" belongs to another account already. Enter a different address.")};
}

// Fits an Outcome with ok set and no duplicate; ok alone also covers a login or unit that is
// taken.
Bilingual createdMessage()
{
    return {QStringLiteral("Rejestracja konta OK !!! Mozna sie zalogowac przy pomocy Loginu i hasla podanego podczas rejestracji"),
            QStringLiteral("Account Successfully Created.    Please Login using your data from registration.")};
}

namespace {

// A character named so that an invisible one can be seen: "U+200B".
QString codePoint(char32_t c)
{
    // Pads to four hexadecimal digits and does not cut longer values: a tab gives "U+0009", an
    // emoji "U+1F600".
    return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
}

} // namespace

// The upper limit follows maxLoginLength, but the 8 is written into both texts and again in
// firstProblem(); a new minimum has to be changed in all of them.
Bilingual loginLengthMessage()
{
    return {QStringLiteral("Login może mieć od 8 do %1 znaków.").arg(maxLoginLength),
            QStringLiteral("A login has 8 to %1 characters.").arg(maxLoginLength)};
}

Bilingual forbiddenLoginCharacterMessage(char32_t c)
{
    // 0 stands for "character not known" and drops the bracketed part. A real U+0000 in the login
    // is therefore refused without being named.
    const QString which = c ? QStringLiteral(" (%1)").arg(codePoint(c)) : QString();
    return {QStringLiteral("Login nie może zawierać znaków niewidocznych, sterujących ani emoji. Niedozwolony znak") + which + u'.',
            QStringLiteral("A login cannot contain invisible or control characters, nor emoji. Invalid character") + which + u'.'};
}

Bilingual forbiddenEmailCharacterMessage(char32_t c)
{
    const QString which = c ? QStringLiteral(" (%1)").arg(codePoint(c)) : QString();
    return {QStringLiteral("Adres e-mail nie może zawierać spacji ani znaków niewidocznych czy sterujących. Niedozwolony znak") + which + u'.',
            QStringLiteral("An e-mail address cannot contain spaces, invisible or control characters. Invalid character") + which + u'.'};
}

// Shown for the server's code 30015 alone; the program keeps no count of its own.
Bilingual tooManyRegistrationsMessage()
{
    return {QStringLiteral("Z tego adresu zarejestrowano w ostatniej godzinie zbyt wiele kont. Spróbuj ponownie później."),
            QStringLiteral("Too many accounts were registered from this address in the last hour. Try again later.")};
}

} // namespace Registration
