#pragma once

// The reader of holiday data files in the format of the chinese-days package's data file:
//   {"holidays": {"2026-10-01": "National Day,国庆节,3", ...},
//    "workdays": {"2026-10-10": "National Day,国庆节,3", ...}, ...}
// Everything is checked before anything is used: a file is taken whole or not at all.

#include "holidays.h"

#include <QByteArray>

#include <optional>

namespace vantor::holidays {

// Files larger than this are refused unread.
constexpr qsizetype kMaxFileSize = 1024 * 1024;

// The years of a data file, or nothing with the reason in `error` (a Chinese sentence for the
// user).
std::optional<HolidayYears> ParseHolidayFile(const QByteArray& bytes, QString* error = nullptr);

// The name the calendar shows for a name of the data file ("中秋" -> "中秋节").
QString DisplayName(const QString& name);

} // namespace vantor::holidays
