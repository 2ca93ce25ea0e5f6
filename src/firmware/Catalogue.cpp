#include "firmware/Catalogue.h"

#include "base/FileNames.h"
#include "cloud/DatabaseLink.h"

#include <QRegularExpression>

#include <algorithm>

namespace Catalogue {

std::optional<int> generationFor(int firmwareNumber)
{
    // Everything from 201 to 499 shares one set of columns, so 312 and 412 both give 4. The bounds
    // are exclusive: 200, 500 and 600 belong to no generation.
    if (firmwareNumber > 200 && firmwareNumber < 500)
        return 4;
    if (firmwareNumber > 500 && firmwareNumber < 600)
        return 5;
    if (firmwareNumber > 600 && firmwareNumber < 700)
        return 6;
    return std::nullopt;
}

QString formatFirmwareNumber(const QString& number)
{
    if (number.size() < 2)
        return QStringLiteral("0");
    return number.left(1) + u'.' + number.mid(1);
}

QString firmwareVersionText(int firmwareNumber)
{
    if (firmwareNumber < 0 || firmwareNumber > 9999)
        return {};
    // Padding to three digits keeps the minor part two digits wide: 45 becomes "045" and then
    // "0.45", where unpadded it would read "4.5".
    const QString digits = QString::number(firmwareNumber).rightJustified(3, u'0');
    return digits.left(1) + u'.' + digits.mid(1);
}

Read read(DbSession& db, int generation)
{
    Read out;
    const QString g = QString::number(generation);
    // The number becomes part of column names such as Firm_ver4, so it has to be in range before a
    // statement is built.
    if (generation < 4 || generation > 6) {
        out.error = QStringLiteral("no catalogue columns for generation %1").arg(g);
        return out;
    }
    // The generation picks fixed column names; no value of the user's reaches the statements.
    auto q = db.exec(QStringLiteral("Select last_ver, ver_name, file_name, new_functions, Firm_ver%1, Firm_File%1, ESP_ver, "
                                    "ESP_FileName, ESP_details FROM sx_version WHERE ID = 1")
                         .arg(g));
    // No result means the statement failed and the session has the reason; a result without a row
    // means the table lacks row 1, which is an error of its own.
    if (!q || !q->next()) {
        out.error = q ? QStringLiteral("the catalogue has no row 1") : db.lastError();
        return out;
    }
    Entries& e = out.entries;
    e.newVersion = q->value(0).toInt();
    e.versionName = q->value(1).toString();
    e.installerFile = q->value(2).toString();
    e.newFunctions = q->value(3).toString();
    e.firmware[0] = {q->value(4).toString(), q->value(5).toString()};
    e.espVersion = q->value(6).toString();
    e.espFileName = q->value(7).toString();
    e.espDetails = q->value(8).toString();
    out.rowsRead = 1;
    // Row 1 carries the application and Wi-Fi module columns as well; rows 2 and 3 add only a
    // firmware image each, stored at index id - 1.
    for (int id = 2; id <= 3; ++id) {
        auto row = db.exec(QStringLiteral("SELECT Firm_ver%1, Firm_File%1 FROM sx_version WHERE ID = %2").arg(g).arg(id));
        if (!row) {
            out.error = db.lastError();
            return out;
        }
        // A missing row is no failure: its entry stays empty, FirmwareRow::shown() is false for
        // it, and the row still counts as read.
        if (row->next())
            e.firmware[static_cast<size_t>(id - 1)] = {row->value(0).toString(), row->value(1).toString()};
        out.rowsRead = id;
    }
    // A refused catalogue leaves its entries filled and rowsRead at 3, so callers must go by ok.
    if (const auto problem = problemIn(e)) {
        out.error = QStringLiteral("the catalogue was refused: ") + *problem;
        return out;
    }
    out.ok = true;
    return out;
}

namespace {

// A character a file name must not hold: a control (C0 and C1), a format character (zero-width,
// bidi overrides that make a name read otherwise), a line or paragraph separator, a space other
// than the plain one, a private-use, surrogate or unassigned code point.
bool hiddenOrControl(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        return c != u' ';
    default:
        return false;
    }
}

} // namespace

QString localName(const QString& catalogueName)
{
    const QString name = catalogueName.section(u'/', -1).section(u'\\', -1);
    const bool onlyDots = !name.isEmpty() && name.count(u'.') == name.size();
    const QList<uint> points = name.toUcs4();
    const bool control = std::any_of(points.cbegin(), points.cend(), [](uint c) { return hiddenOrControl(c); });
    if (name.isEmpty() || onlyDots || control || name.contains(u':') || name.endsWith(u' ') || name.endsWith(u'.')
        || name.size() > 200 || FileNames::isReservedOnWindows(name))
        return {};
    return name;
}

Bilingual unusableName(const QString& catalogueName)
{
    // Shown on one line, whatever it holds.
    QString shown = catalogueName.left(80);
    for (QChar& c : shown)
        if (hiddenOrControl(c.unicode()))
            c = u'?';
    return {QStringLiteral("Katalog wersji podaje nazwę pliku, której nie można zapisać: \"%1\".").arg(shown),
            QStringLiteral("The version catalogue names a file that cannot be stored: \"%1\".").arg(shown)};
}

std::optional<QString> problemIn(const Entries& e)
{
    auto oneLine = [](const QString& value) {
        return std::none_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    };
    // No digits at all is allowed, because a missing row 2 or 3 leaves its number empty. "412"
    // passes, "4.12" does not.
    static const QRegularExpression version(QStringLiteral("^[0-9]{0,4}$"));
    if (e.newVersion < 0 || e.newVersion > 9999)
        return QStringLiteral("last_ver is not a version number");
    if (!oneLine(e.versionName))
        return QStringLiteral("ver_name holds a line break or a control character");
    if (!oneLine(e.installerFile))
        return QStringLiteral("file_name holds a line break or a control character");
    for (size_t r = 0; r < e.firmware.size(); ++r) {
        if (!version.match(e.firmware[r].number).hasMatch())
            return QStringLiteral("the firmware number of row %1 is not a version number").arg(r + 1);
        if (!oneLine(e.firmware[r].file))
            return QStringLiteral("the firmware file of row %1 holds a line break or a control character").arg(r + 1);
    }
    // new_functions and ESP_details are not tested here; the cache writes the former over several
    // lines.
    if (!oneLine(e.espVersion) || !oneLine(e.espFileName))
        return QStringLiteral("the Wi-Fi module's version or file holds a line break or a control character");
    return std::nullopt;
}

} // namespace Catalogue
