#pragma once

namespace vantor {

// Chinese text in a Simplified Chinese face: the faces the windows ask for (宋体) map to
// "Noto Sans CJK SC" where they are missing, and so does the application's default font.
void UseChineseFonts();

} // namespace vantor
