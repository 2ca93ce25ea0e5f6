/*
 * Turns INI text into one record per line, numbered from 1, in a single pass. The current section
 * name carries over from each header to the lines below it.
 */
#include "base/IniLines.h"

#include <QRegularExpression>

QList<IniLine> IniLine::read(const QString& text)
{
    QList<IniLine> out;
    QString section;
    // "\r\n" is tried first, or a Windows line end would count as two lines.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnd);
    for (int n = 0; n < lines.size(); ++n) {
        const QString& whole = lines.at(n);
        const QString line = whole.trimmed();
        IniLine l;
        l.number = n + 1;
        if (line.isEmpty()) {
            l.kind = Kind::Blank;
        } else if (line.startsWith(u';') || line.startsWith(u'#')) {
            l.kind = Kind::Comment;
        } else if (line.startsWith(u'[') && line.endsWith(u']')) {
            l.kind = Kind::Section;
            section = line.mid(1, line.size() - 2).trimmed();
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
            l.kind = Kind::Value;
            l.key = line.left(eq).trimmed();
            // Cut from the untrimmed line: " a = b " gives the key "a" and the raw value " b ".
            l.rawValue = whole.mid(whole.indexOf(u'=') + 1);
        } else {
            l.kind = Kind::Unreadable;
        }
        l.section = section;
        out << l;
    }
    return out;
}
