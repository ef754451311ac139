#include "trainquery.h"

#include "webaddresses.h"

#include <QStringEncoder>

namespace vantor::train {

QString EncodeStation(const QString& name, const char* encoding) {
    QStringEncoder encoder(encoding);
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(name)) : name.toUtf8();
    if (encoder.hasError())
        bytes = name.toUtf8(); // not representable there: the service gets UTF-8 rather than '?'
    return QString::fromLatin1(bytes.toPercentEncoding());
}

QString QueryAddress(const QString& base, const QString& departure, const QString& arrival,
                     const char* encoding) {
    return base + QStringLiteral("/chaxun/result.asp?txtchufa=") +
           EncodeStation(departure.trimmed(), encoding) + QStringLiteral("&txtdaoda=") +
           EncodeStation(arrival.trimmed(), encoding);
}

QString QueryAddress(const QString& departure, const QString& arrival) {
    return QueryAddress(web::TrainBase(), departure, arrival);
}

} // namespace vantor::train
