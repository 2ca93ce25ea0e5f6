#include "firmware/IntelHex.h"

#include <QFile>

namespace IntelHex {

namespace {

Bilingual damagedLine(int line)
{
    return {QStringLiteral("Plik HEX jest uszkodzony (linia %1). Nic nie zostało wysłane.").arg(line),
            QStringLiteral("The HEX file is damaged (line %1). Nothing was sent.").arg(line)};
}

const Bilingual noEndRecord{QStringLiteral("Plik HEX jest niekompletny (brak rekordu końca pliku). Nic nie zostało wysłane."),
                            QStringLiteral("The HEX file is incomplete (no end-of-file record). Nothing was sent.")};

// One record ":LLAAAATT<data>CC" is well formed and its checksum right; `type` gets TT.
bool recordOk(QByteArray record, int& type)
{
    record = record.trimmed();
    if (record.size() < 11 || record.at(0) != ':' || (record.size() - 1) % 2 != 0)
        return false;
    const QByteArray bytes = QByteArray::fromHex(record.mid(1));
    if (bytes.size() * 2 != record.size() - 1) // a character that is not hex
        return false;
    const int length = quint8(bytes.at(0));
    if (bytes.size() != length + 5)
        return false;
    quint8 sum = 0;
    for (char b : bytes)
        sum = quint8(sum + quint8(b));
    type = quint8(bytes.at(3));
    return sum == 0 && type <= 5;
}

class Checker
{
public:
    // False when the check has its answer (a problem, or the end record seen).
    bool take(const QByteArray& raw)
    {
        ++m_line;
        if (raw.trimmed().isEmpty())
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
    for (const QByteArray& line : text.split('\n'))
        if (!checker.take(line))
            break;
    return checker.verdict();
}

std::optional<Bilingual> problemInFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Bilingual{QStringLiteral("Nie można odczytać pliku: ") + path, QStringLiteral("Cannot read the file: ") + path};
    Checker checker;
    while (!file.atEnd())
        if (!checker.take(file.readLine(1024)))
            break;
    return checker.verdict();
}

bool isHexFile(const QString& path)
{
    return path.endsWith(QLatin1String(".hex"), Qt::CaseInsensitive);
}

} // namespace IntelHex
