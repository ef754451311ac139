#pragma once

#include <QString>

namespace vantor::train {

// The timetable service takes station names in the Chinese national encoding (it is a GB2312
// site), percent-encoded.
inline constexpr const char* kStationEncoding = "GBK";

// `name` percent-encoded in `encoding`: every byte except letters, digits and "-._~" becomes
// %XX, so that "&", "#", "?", "=" or a space in a name cannot change the query.
QString EncodeStation(const QString& name, const char* encoding = kStationEncoding);

// The query address: `base` + "/chaxun/result.asp?txtchufa=" + departure + "&txtdaoda=" +
// arrival, the names trimmed of leading and trailing spaces and then encoded.
QString QueryAddress(const QString& base, const QString& departure, const QString& arrival,
                     const char* encoding = kStationEncoding);

// The same with the timetable service of the program (VANTOR_TRAIN_URL overrides it).
QString QueryAddress(const QString& departure, const QString& arrival);

} // namespace vantor::train
