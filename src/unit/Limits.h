#pragma once

#include "unit/UnitSettings.h"

#include <QString>

#include <optional>

// The range each numeric edit keeps when it loses the focus, and the output-conflict rule.
namespace Limits {

struct Range
{
    int min;
    int max;
    int replacement;
};

// The range of an edit of the settings tab, by object name; nullopt for edits without a check.
std::optional<Range> rangeFor(const QString& object);

// The text an edit shows after its check: a number in range as plain decimal, otherwise the
// replacement.
QString checked(const QString& text, Range range);

// With the on-mode output on "SSR 1" the secondary heater is cleared, on "SSR 2" the ground heat
// exchanger. Returns true when it cleared something.
bool applyOutputConflict(UnitSettings& s);

} // namespace Limits
