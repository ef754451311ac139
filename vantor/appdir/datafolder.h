#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vantor {

// Where the user's data lives: the memo book note.db and the settings file Setting.ini.
//
// A portable folder (the build folder, a folder unpacked anywhere the user may write, and every
// Windows installation) keeps both beside the program, in AppDir. A program installed where the
// user cannot write keeps them in the user's own folders, following the XDG base directories:
// $XDG_DATA_HOME/vantor/note.db (default ~/.local/share) and $XDG_CONFIG_HOME/vantor/Setting.ini
// (default ~/.config). There the memo book is copied once from the empty template installed with
// the program; Vantor never makes a memo book from nothing.
//
// Nothing else builds the paths of these two files.

inline constexpr auto kNoteDbFileName = "note.db";
inline constexpr auto kPortableMarkerFileName = "portable";

// What the choice looks at.
struct DataFolderFacts {
    QString appDir;                     // AppDir, with its trailing separator
    bool windows = false;               // Windows always keeps the program folder
    bool programNoteDbWritable = false; // note.db in AppDir exists and it and AppDir are writable
    bool portableMarker = false;        // AppDir holds a file named "portable"
    QString home;                       // the user's home folder
    QString xdgDataHome;                // as set in the environment (empty when unset)
    QString xdgConfigHome;
};

// The two folders, each with one trailing separator.
struct DataFolders {
    QString notes;    // holds note.db
    QString settings; // holds Setting.ini
    bool programFolder = true;
};

// The rule: AppDir when on Windows, when note.db there is writable or when AppDir holds the
// marker file "portable"; otherwise the user's folders. An unset, empty or relative XDG_*
// variable means its default under the home folder.
DataFolders ChooseDataFolders(const DataFolderFacts& facts);

// The facts of the running program: AppDir, the file system and the environment.
DataFolderFacts CurrentDataFolderFacts();

// The path of note.db. Outside the program folder a missing note.db is first copied from the
// installed template; when that cannot be done, `tell` hears the problem once per folder, in a
// sentence that names the folder, and the path is returned all the same (the memo store then
// reports the missing file as usual). The windows tell it in a box, a terminal program on
// standard error; this library itself shows nothing.
using NoteDbProblemTeller = std::function<void(const QString& problem)>;
QString NoteDbFile(const NoteDbProblemTeller& tell);

// The folder that holds Setting.ini, with a trailing separator; the user's folder is made private
// (0700) when missing or open to others.
QString SettingsFolder();

// Where the empty template of note.db may be, best first: the data folder of an installation
// relative to the program (bin/../share/vantor), then "vantor/note.db" in each of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
QStringList NoteDbTemplatePlaces(const QString& appDir);

// Makes sure `target` exists: an existing file is left as it is, whatever it holds; otherwise
// the first template of `templatePlaces` that exists is copied to a temporary name in the
// target's folder (made private if missing) and renamed to `target` once complete, so that a copy
// that fails half-way leaves nothing behind. Returns an empty text on success, else the reason.
QString ProvideNoteDb(const QString& target, const QStringList& templatePlaces);

} // namespace vantor
