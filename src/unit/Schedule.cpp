/*
 * Checks the weekly schedule and switches off, in place, the rows that cannot stand. One test
 * judges a row alone and another compares two rows; the resolver settles the whole-week row first,
 * so a malformed one is already inactive and cannot knock out the days.
 */
#include "unit/Schedule.h"

namespace Schedule {

std::optional<QString> rowProblem(const ScheduleRow& row)
{
    if (!row.active)
        return std::nullopt;
    if (row.onHour < 0 || row.onHour > 23)
        return QStringLiteral("Nie wybrano godziny ON.");
    if (row.offHour < 0 || row.offHour > 23)
        return QStringLiteral("Nie wybrano godziny OFF.");
    // Equal hours fail too, so a block lasts at least an hour: 22 to 6 is refused, and so is ON at
    // 23, since OFF ends at 23.
    if (row.onHour >= row.offHour)
        return QStringLiteral("OFF musi być większe od ON. Blok nie może przechodzić przez 00:00.");
    if (row.mode < 0)
        return QStringLiteral("Nie wybrano trybu pracy (Mode).");
    return std::nullopt;
}

bool overlaps(const ScheduleRow& a, const ScheduleRow& b)
{
    // Blocks that only touch do not clash: for 6-8 and 8-10, 6 < 10 holds but 8 < 8 does not.
    return a.onHour < b.offHour && b.onHour < a.offHour;
}

QStringList ValidateScheduleAndResolveConflicts(std::array<ScheduleRow, 8>& rows)
{
    const QString because = QStringLiteral(": zdezaktywowałem harmonogram, bo ");
    QStringList messages;
    ScheduleRow& week = rows[7];
    if (auto problem = rowProblem(week)) {
        week.active = false;
        messages << UnitSettingsFields::scheduleRowName(7) + because + *problem;
    }
    for (int d = 0; d < 7; ++d) {
        ScheduleRow& day = rows[static_cast<size_t>(d)];
        if (auto problem = rowProblem(day)) {
            day.active = false;
            messages << UnitSettingsFields::scheduleRowName(d) + because + *problem;
        } else if (week.active && day.active && overlaps(week, day)) {
            day.active = false;
            messages << UnitSettingsFields::scheduleRowName(d) + because
                            + QStringLiteral("godziny nachodzą na ustawienie \"Cały tydzień\".");
        }
    }
    return messages;
}

} // namespace Schedule
