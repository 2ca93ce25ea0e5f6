#pragma once

#include <QList>
#include <QString>

// The lines of an INI file as this program reads it, for every reader of one: a line ends at
// "\r\n", "\n" or a bare "\r" (an editor that writes old Mac line ends: nothing is read as part of
// the value before it); ";" and "#" start a comment; "[name]" a section; "key=value" a value, the
// key trimmed and the value as written after the first "=".
struct IniLine
{
    enum class Kind { Blank, Comment, Section, Value, Unreadable };
    Kind kind = Kind::Blank;
    int number = 0;   // from 1
    QString section;  // the section it is in (its own name, for a section line)
    QString key;
    QString rawValue; // untrimmed

    static QList<IniLine> read(const QString& text);
};
