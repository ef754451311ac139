#include "notekey.h"

#include <sqlite3.h>

#include <string>

namespace vantor::memo {

int ApplyNoteKey(sqlite3* db) {
    int rc = sqlite3_key(db, kNotePassword, static_cast<int>(sizeof kNotePassword - 1));
    if (rc != SQLITE_OK)
        return rc;
    const std::string pragma = "PRAGMA kdf_iter = " + std::to_string(kNoteKdfIterations);
    return sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
}

} // namespace vantor::memo
