#pragma once

#include "base/Bilingual.h"

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line. Decided before any window system is
// touched, so --help, --version and a refused option work without a display.
namespace CommandLine {

enum class Action {
    OpenWindows,   // no options of the program's own (Qt's own, like -platform or -style, are allowed)
    ShowHelp,
    ShowVersion,
    ExportHistory, // handled by HistoryCommand, which reads its own arguments
    WriteDiagnostics, // `path`: the file (.zip) or folder for support
    RunBridge,     // the bridge to home automation, which reads its own arguments (after --bridge)
    Refuse,        // an unknown option or a stray argument: `error` says which; exit status 2
};

struct Request
{
    Action action = Action::OpenWindows;
    QString error; // with Refuse, in the language asked for, ending in where to find help
    QString path;  // with WriteDiagnostics
};

inline const QString bridgeOption = QStringLiteral("--bridge");

// `arguments` as the process got them, the program's path first.
Request parse(const QStringList& arguments, Language language);

// The --help text: the usage line, the program's options, where the servers are configured.
QString helpText(Language language);

// "vantorel 2.09"
QString versionText();

} // namespace CommandLine
