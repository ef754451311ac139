#pragma once

#include "notecheck.h"

class QWidget;

namespace vantor::memo {

// Tells the user, in one "提示" box naming the file, that the memo book is damaged, and asks
// whether to repair it; the box names the newest daily copy that reads in full and how many
// memos it holds. When that copy holds more memos than a repair would save, a box before offers
// to restore it instead (its "否" leads to the repair question). Yes to either: the new file takes
// the old one's place, the damaged one is kept beside it, and a second box says how many memos
// the memo book now holds; then the memo list is rebuilt. No: the file stays as it is.
void OfferNoteRepair(QWidget* parent, const NoteDamage& damage);

// From now on a damaged memo file found by the store is offered for repair, once the store
// operation that found it has finished.
void WatchNoteDamage();

} // namespace vantor::memo
