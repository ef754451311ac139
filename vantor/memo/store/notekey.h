#pragma once

struct sqlite3;

namespace vantor::memo {

// The memo file is encrypted with a fixed password that ships inside the program.
inline constexpr char kNotePassword[] = "kestr.ofm";

// Keys a freshly opened connection (before its first statement). The file's 256-bit key is
// derived from the password once per process and handed to SQLCipher as a raw key: anyone
// holding the program holds the password, so SQLCipher's own slow derivation on every open
// (each memo operation opens the file anew) would guard nothing and cost milliseconds each
// time. The creating tool and the store both key through here. Returns an SQLite result code.
int ApplyNoteKey(sqlite3* db);

} // namespace vantor::memo
