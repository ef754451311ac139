#pragma once

#include <QString>

namespace userfolders {

// The XDG base directories the programs use.
enum class Base { Data, Config, Cache, Runtime };

// The rule for one base directory: the variable's value when it is an absolute path, otherwise
// the default under `home` (~/.local/share, ~/.config, ~/.cache). The runtime folder has no
// default: an unset, empty or relative XDG_RUNTIME_DIR gives an empty text. No trailing '/'.
QString BaseFolderFrom(Base base, const QString& variable, const QString& home);

// The same, read from the environment and the user's home folder.
QString BaseFolder(Base base);

// The numeric id of the user the process runs as (0 where there is none).
unsigned CurrentUserId();

// How an existing folder that others may enter is treated.
enum class Loose {
    Tighten, // our own folder: its mode becomes 0700
    Refuse,  // a place that must have been private all along: not used
    Leave,   // a folder shared with other programs of the user: used as it is
};

// Makes `path` a folder that only `owner` may enter, whatever the umask: missing folders on the
// way are made with mode 0700, and the last one is set to 0700. An existing last folder must be
// a folder owned by `owner`; one that group or others may enter is tightened, refused or left
// as `loose` says. Refused places must not be links either; an own folder may be a link the user
// made to a folder of theirs. False, with the reason in `problem`, when the folder cannot be
// used. On Windows the folder is only made.
bool MakePrivateFolder(const QString& path, QString* problem = nullptr,
                       Loose loose = Loose::Tighten, unsigned owner = CurrentUserId());

// True when `path` is a folder, not a link, owned by `owner` that nobody else may enter.
bool IsPrivateFolder(const QString& path, unsigned owner = CurrentUserId());

} // namespace userfolders
