#pragma once

#include <QFont>

namespace vantor {

// Chinese text in a Simplified Chinese face: the faces the windows ask for (宋体) map to
// "Noto Sans CJK SC" where they are missing, and so does the application's default font.
void UseChineseFonts();

// The face the windows name 宋体: itself where it is installed, else its stand-in by name.
// Asking for a missing face by its own name costs a failed search for every size and weight
// before the stand-in is found.
QFont SongTi();

} // namespace vantor
