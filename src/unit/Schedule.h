#pragma once

#include "unit/UnitSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

// The weekly schedule check that "Zapisz" runs before saving.
namespace Schedule {

// Why an active row is malformed; nullopt for a valid or inactive row.
std::optional<QString> rowProblem(const ScheduleRow& row);

// Blocks [a, b) and [c, d) overlap when a < d and c < b.
bool overlaps(const ScheduleRow& a, const ScheduleRow& b);

// Deactivates every malformed row and every day row that overlaps the whole-week row. Returns the
// messages to show, one per deactivated row, whole week first, then Monday to Sunday.
QStringList ValidateScheduleAndResolveConflicts(std::array<ScheduleRow, 8>& rows);

} // namespace Schedule
