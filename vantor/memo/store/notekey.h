#pragma once

struct sqlite3;

namespace vantor::memo {

// The memo file is encrypted with a fixed password that ships inside the program. Because
// anyone holding the program holds the password, a slow key derivation would guard nothing
// and only delay each of the many short opens; the file is therefore made with a small
// iteration count, which the creating tool and the store share.
inline constexpr char kNotePassword[] = "kestr.ofm";
inline constexpr int kNoteKdfIterations = 1000;

// Keys a freshly opened connection (before its first statement) with the password and the
// file's key-derivation settings. Returns an SQLite result code.
int ApplyNoteKey(sqlite3* db);

} // namespace vantor::memo
