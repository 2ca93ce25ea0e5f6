#include "firmware/Catalogue.h"

#include "cloud/DatabaseLink.h"

namespace Catalogue {

std::optional<int> generationFor(int firmwareNumber)
{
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
    const QString digits = QString::number(firmwareNumber).rightJustified(3, u'0');
    return digits.left(1) + u'.' + digits.mid(1);
}

Read read(DbSession& db, int generation)
{
    Read out;
    const QString g = QString::number(generation);
    if (generation < 4 || generation > 6) {
        out.error = QStringLiteral("no catalogue columns for generation %1").arg(g);
        return out;
    }
    // The generation picks fixed column names; no value of the user's reaches the statements.
    auto q = db.exec(QStringLiteral("Select last_ver, ver_name, file_name, new_functions, Firm_ver%1, Firm_File%1, ESP_ver, "
                                    "ESP_FileName, ESP_details FROM sx_version WHERE ID = 1")
                         .arg(g));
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
    for (int id = 2; id <= 3; ++id) {
        auto row = db.exec(QStringLiteral("SELECT Firm_ver%1, Firm_File%1 FROM sx_version WHERE ID = %2").arg(g).arg(id));
        if (!row) {
            out.error = db.lastError();
            return out;
        }
        if (row->next())
            e.firmware[static_cast<size_t>(id - 1)] = {row->value(0).toString(), row->value(1).toString()};
        out.rowsRead = id;
    }
    out.ok = true;
    return out;
}

QString localName(const QString& catalogueName)
{
    const QString name = catalogueName.section(u'/', -1).section(u'\\', -1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

} // namespace Catalogue
