#include "notekey.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sqlite3.h>

namespace vantor::memo {

namespace {

// "x'<64 hex digits>'": SQLCipher's form for a raw key, used without further derivation.
const QByteArray& rawKey() {
    static const QByteArray key = [] {
        QByteArray material = QByteArrayLiteral("Vantor note.db key/1:");
        material += kNotePassword;
        const QByteArray digest = QCryptographicHash::hash(material, QCryptographicHash::Sha256);
        return "x'" + digest.toHex() + "'";
    }();
    return key;
}

} // namespace

int ApplyNoteKey(sqlite3* db) {
    return sqlite3_key(db, rawKey().constData(), static_cast<int>(rawKey().size()));
}

} // namespace vantor::memo
