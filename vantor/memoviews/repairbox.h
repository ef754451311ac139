#pragma once

#include "notecheck.h"

class QWidget;

namespace vantor::memo {

// Tells the user, in one "提示" box naming the file, that the memo book is damaged, and asks
// whether to repair it. Yes: the readable memos go into a new file, the damaged one is kept
// beside it, and a second box says how many memos were saved; then the memo list is rebuilt.
// No: the file stays as it is.
void OfferNoteRepair(QWidget* parent, const NoteDamage& damage);

// From now on a damaged memo file found by the store is offered for repair, once the store
// operation that found it has finished.
void WatchNoteDamage();

} // namespace vantor::memo
