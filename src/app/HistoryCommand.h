#pragma once

#include "base/Bilingual.h"

#include <QString>
#include <QStringList>

class QTextStream;

// The command line's history export, for scripts:
//   vantorel --export-history FROM TO FILE [--login LOGIN]
// FROM and TO are ISO 8601 dates (a day in UTC, TO inclusive) or times ("2026-12-01T06:00:00Z");
// FILE "-" writes to standard output. Without --login, the account last logged in on this computer.
namespace HistoryCommand {

inline const QString option = QStringLiteral("--export-history");

// Runs the export from the history files in `folder`; the process's exit code. Messages are in
// `language` (the one chosen in the program).
int run(const QStringList& arguments, const QString& folder, const QString& lastLogin, Language language, QTextStream& out,
        QTextStream& err);

} // namespace HistoryCommand
