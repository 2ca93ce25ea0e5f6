/*
 * Holds the limits of the numeric edits in a table keyed by object name, and settles clashes over
 * the on-mode output. The caller looks up a range by object name and hands it to checked(), which
 * returns the corrected text; no state is changed on that path. applyOutputConflict() works on the
 * settings themselves.
 */
#include "unit/Limits.h"

#include "cloud/NumberText.h"

#include <QHash>

namespace Limits {

std::optional<Range> rangeFor(const QString& object)
{
    // Built at the first call and kept. Keys are case-sensitive, so the lower-case t in
    // "EditGwctempLato" matters.
    static const QHash<QString, Range> table = [] {
        QHash<QString, Range> t;
        for (int m = 0; m < 8; ++m) {
            t.insert(UnitSettingsFields::fanObject(m, true), {10, 100, 10});
            t.insert(UnitSettingsFields::fanObject(m, false), {10, 100, 10});
        }
        for (const char* name : {"EditOkapProc", "EditLazienkaProc", "EditCO2Nawiew", "EditCO2Wywiew", "EditWilgNawiew",
                                 "EditWilgWywiew"})
            t.insert(QString::fromLatin1(name), {10, 100, 10});
        t.insert(QStringLiteral("EditCO2proc"), {1, 100, 1});
        t.insert(QStringLiteral("EditWilgProc"), {1, 100, 1});
        t.insert(QStringLiteral("EditKominek"), {5, 100, 5});
        t.insert(QStringLiteral("EditGwcPraca"), {1, 10, 1});
        t.insert(QStringLiteral("EditGwcStop"), {1, 10, 1});
        t.insert(QStringLiteral("EditGwctempLato"), {1, 40, 1});
        t.insert(QStringLiteral("EditGwcTempZima"), {1, 40, 1});
        t.insert(QStringLiteral("EditTempNawiewMin"), {5, 40, 5});
        t.insert(QStringLiteral("EditTempNawiewMax"), {5, 40, 5});
        t.insert(QStringLiteral("EditTempNagrzewW"), {5, 40, 5});
        t.insert(QStringLiteral("EditTempRozmrazania"), {-20, 30, 5});
        t.insert(QStringLiteral("EditTempMinPrzedReku"), {-10, 10, -10});
        return t;
    }();
    const auto it = table.constFind(object);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

// With {5, 100, 5}, 3 and 101 both give 5: a value outside is replaced, not moved to the nearer
// bound.
QString checked(const QString& text, Range range)
{
    int v = NumberText::toInt(text).value_or(range.replacement);
    if (v < range.min || v > range.max)
        v = range.replacement;
    return QString::number(v);
}

// Clears at most one setting a call; outputs other than 0 and 1 conflict with nothing.
bool applyOutputConflict(UnitSettings& s)
{
    if (!s.gdyTrybOn)
        return false;
    if (s.gdyTrybOnOutput == 0 && s.nagrzewnicaW) {
        s.nagrzewnicaW = false;
        return true;
    }
    if (s.gdyTrybOnOutput == 1 && s.gwc) {
        s.gwc = false;
        return true;
    }
    return false;
}

} // namespace Limits
