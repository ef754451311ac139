#pragma once

#include <QString>

#include <optional>

namespace vantor::memo {

// How big a memo may be written. Larger memos written by older versions are still read.
inline constexpr int kMaxNoteTitleChars = 200;             // characters
inline constexpr qsizetype kMaxNoteContentBytes = 1 << 20; // 1 MB of UTF-8, as stored

// How much of a memo's content the content box shows.
inline constexpr qsizetype kShownNoteContentChars = 64 * 1024;

// Nothing when title and content fit; otherwise one sentence in plain Chinese that says which is
// too long and by how much.
std::optional<QString> NoteSizeProblem(const QString& title, const QString& content);

// What the content box shows of a memo: the content, or for a long one its first
// kShownNoteContentChars characters (UTF-16 units) and a line that says the rest was cut and how
// long the memo is.
QString ShownNoteContent(const QString& content);

} // namespace vantor::memo
