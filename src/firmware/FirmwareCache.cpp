#include "firmware/FirmwareCache.h"

#include <QFile>
#include <QSaveFile>

namespace FirmwareCache {

namespace {
const QString crlf = QStringLiteral("\r\n");

// A value of one line stays on its line, whatever it holds (the catalogue's are refused before;
// the Wi-Fi module's version comes from the unit).
QString oneLine(QString value)
{
    for (QChar& c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return value;
}

// The numbers of the file are versions: anything else is not taken.
constexpr int largestNumber = 9999;
} // namespace

QStringList lines(const Data& d)
{
    QStringList out{QString::number(d.firmwareNumber), QString::number(d.newVersion), oneLine(d.versionName), oneLine(d.installerFile)};
    for (const Catalogue::FirmwareRow& row : d.firmware)
        out << QStringLiteral("FRN_") + oneLine(row.number) << QStringLiteral("FRF_") + oneLine(row.file);
    out << QStringLiteral("WFF_") + oneLine(d.wifiVersion);
    // A text with line breaks goes on as many lines as it has.
    QString functions = d.newFunctions;
    functions.replace(crlf, QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList functionLines = functions.split(u'\n');
    out << QStringLiteral("FRU_") + functionLines.first();
    out << functionLines.mid(1);
    return out;
}

QByteArray content(const Data& data)
{
    return lines(data).join(crlf).toUtf8();
}

bool write(const QString& path, const Data& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content(data)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void apply(const QStringList& l, Data& d, QString& newFunctionsLabel)
{
    auto whole = [&](int line, int& into) {
        bool ok = false;
        const int v = l.size() > line ? l.at(line).trimmed().toInt(&ok) : 0;
        if (ok && v >= 0 && v <= largestNumber)
            into = v; // the file is only ever written by the program: anything else is ignored
    };
    whole(0, d.firmwareNumber);
    whole(1, d.newVersion);
    if (l.size() > 3)
        d.installerFile = l.at(3);
    auto prefixed = [&](int line, const char* prefix, QString& into) {
        if (l.size() > line && l.at(line).startsWith(QLatin1String(prefix)))
            into = l.at(line).mid(4);
        return l.size() > line && l.at(line).startsWith(QLatin1String(prefix));
    };
    for (int r = 0; r < 3; ++r) {
        prefixed(4 + 2 * r, "FRN_", d.firmware[static_cast<size_t>(r)].number);
        prefixed(5 + 2 * r, "FRF_", d.firmware[static_cast<size_t>(r)].file);
    }
    prefixed(10, "WFF_", d.wifiVersion);
    QString first;
    if (!prefixed(11, "FRU_", first))
        return;
    newFunctionsLabel = first + crlf;
    for (int line = 12; line <= 14 && line < l.size(); ++line)
        newFunctionsLabel += l.at(line) + crlf;
    if (l.size() > 15)
        newFunctionsLabel += l.at(15);
}

std::optional<QStringList> readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return splitLines(file.readAll());
}

QStringList splitLines(const QByteArray& content)
{
    QString text = QString::fromUtf8(content);
    if (text.endsWith(crlf))
        text.chop(2);
    return text.split(crlf);
}

} // namespace FirmwareCache
