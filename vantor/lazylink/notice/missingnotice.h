#pragma once

#include <QString>

namespace vantor::lazylink {

// From now on, a library of the program's that cannot be loaded is told to the user once: a
// "提示" box (through msgbox) that names it and what is off without it, shown from the event loop
// of the application's thread, whichever thread's call found the library missing.
void TellMissingLibraries();

// The box's text for the library `soname`.
QString MissingLibraryText(const char* soname);

} // namespace vantor::lazylink
