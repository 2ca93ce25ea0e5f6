#include "firmware/IntelHex.h"

#include <QFile>
#include <QList>

#include <algorithm>

namespace IntelHex {

namespace {

Bilingual damagedLine(int line)
{
    return {QStringLiteral("Plik HEX jest uszkodzony (linia %1). Nic nie zostało wysłane.").arg(line),
            QStringLiteral("The HEX file is damaged (line %1). Nothing was sent.").arg(line)};
}

const Bilingual noEndRecord{QStringLiteral("Plik HEX jest niekompletny (brak rekordu końca pliku). Nic nie zostało wysłane."),
                            QStringLiteral("The HEX file is incomplete (no end-of-file record). Nothing was sent.")};

// Longest record: 255 data bytes and five more, two digits each, after the colon.
constexpr qsizetype longestRecord = 1 + 2 * (255 + 5);

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The data a record of each type carries: an end of file none, an extended segment or linear
// address two bytes, a start address four; a data record any number. Types above 5 do not exist.
bool lengthFitsType(int length, int type)
{
    switch (type) {
    case 0:
        return true;
    case 1:
        return length == 0;
    case 2:
    case 4:
        return length == 2;
    case 3:
    case 5:
        return length == 4;
    default:
        return false;
    }
}

// One record ":LLAAAATT<data>CC" is well formed and its checksum right; `type` gets TT.
bool recordOk(const QByteArray& record, int& type)
{
    if (record.size() < 11 || record.size() > longestRecord || record.at(0) != ':' || (record.size() - 1) % 2 != 0)
        return false;
    // fromHex() skips what is not a digit: every character is checked first.
    if (!std::all_of(record.cbegin() + 1, record.cend(), isHexDigit))
        return false;
    const QByteArray bytes = QByteArray::fromHex(record.mid(1));
    const int length = quint8(bytes.at(0));
    if (bytes.size() != length + 5)
        return false;
    quint8 sum = 0;
    for (char b : bytes)
        sum = quint8(sum + quint8(b));
    type = quint8(bytes.at(3));
    return sum == 0 && lengthFitsType(length, type);
}

class Checker
{
public:
    // False when the check has its answer (a problem, or the end record seen).
    bool take(QByteArray raw)
    {
        ++m_line;
        // A record is the whole line but its line end: no space before, inside or after it, and
        // no line without one. Only after the end record may empty lines follow (a file's last
        // line end, or a tool's blank lines).
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty() && m_ended)
            return true;
        if (m_ended) {
            m_problem = damagedLine(m_line); // records after the end
            return false;
        }
        int type = 0;
        if (!recordOk(raw, type)) {
            m_problem = damagedLine(m_line);
            return false;
        }
        if (type == 1)
            m_ended = true;
        return true;
    }
    std::optional<Bilingual> verdict() const
    {
        if (m_problem)
            return m_problem;
        if (!m_ended)
            return noEndRecord;
        return std::nullopt;
    }

private:
    int m_line = 0;
    bool m_ended = false;
    std::optional<Bilingual> m_problem;
};

} // namespace

std::optional<Bilingual> problemInText(const QByteArray& text)
{
    Checker checker;
    QList<QByteArray> lines = text.split('\n');
    if (text.endsWith('\n'))
        lines.removeLast(); // what follows the last line end is no line
    for (const QByteArray& line : lines)
        if (!checker.take(line))
            break;
    return checker.verdict();
}

std::optional<Bilingual> problemInFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Bilingual{QStringLiteral("Nie można odczytać pliku: ") + path, QStringLiteral("Cannot read the file: ") + path};
    return problemInText(file.readAll());
}

bool isHexFile(const QString& path)
{
    return path.endsWith(QLatin1String(".hex"), Qt::CaseInsensitive);
}

} // namespace IntelHex
