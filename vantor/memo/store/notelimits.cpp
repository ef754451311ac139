#include "notelimits.h"

namespace vantor::memo {

namespace {

// Characters as the user counts them: a pair of UTF-16 halves is one character.
qsizetype characters(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

} // namespace

std::optional<QString> NoteSizeProblem(const QString& title, const QString& content) {
    if (const qsizetype length = characters(title); length > kMaxNoteTitleChars)
        return QStringLiteral("主题太长：最多 %1 个字，现在有 %2 个字。请缩短后再添加。")
            .arg(kMaxNoteTitleChars)
            .arg(length);
    // UTF-8 takes at most three bytes per UTF-16 unit: only long texts need encoding.
    if (content.size() * 3 > kMaxNoteContentBytes) {
        if (const qsizetype bytes = content.toUtf8().size(); bytes > kMaxNoteContentBytes)
            return QStringLiteral(
                       "内容太长：最多 1 MB（%1 字节），现在有 %2 字节。请删减后再添加。")
                .arg(kMaxNoteContentBytes)
                .arg(bytes);
    }
    return std::nullopt;
}

QString ShownNoteContent(const QString& content) {
    if (content.size() <= kShownNoteContentChars)
        return content;
    qsizetype cut = kShownNoteContentChars;
    // Never split a character made of two UTF-16 halves.
    if (content.at(cut - 1).isHighSurrogate())
        --cut;
    return content.left(cut) +
           QStringLiteral("\n\n……（内容太长，这里只显示了前 %1 个字，全文共 %2 个字。）")
               .arg(cut)
               .arg(content.size());
}

} // namespace vantor::memo
