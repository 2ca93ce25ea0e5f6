#pragma once

#include "history/HistorySample.h"

#include <QByteArray>

#include <vector>

// History as CSV: UTF-8, a header row, ISO 8601 UTC times, a dot as decimal separator, an empty
// field where a value is not known.
namespace HistoryExport {

QByteArray header();
QByteArray row(const HistorySample& s);
QByteArray csv(const std::vector<HistorySample>& samples);

} // namespace HistoryExport
