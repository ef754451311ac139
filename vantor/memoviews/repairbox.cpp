/*
 * Asks the user what to do with a damaged memo book, then does it. PlanNoteRescue weighs how many
 * memos a repair could save against the newest usable backup. A restore is offered first only when
 * that backup saves more; declining it, or having no such offer, leads to the repair question.
 * Both paths end in reportOutcome, which shows the count or the error and, on success, rebuilds
 * the main memo list. WatchNoteDamage connects all of this to the store's damage listener,
 * deferred to the event loop.
 */
#include "repairbox.h"

#include "forms.h"
#include "messages.h"
#include "noterepair.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace vantor::memo {

namespace {

const QString kTitle = QStringLiteral("提示");

// "2026-12-12 的 note.db.bak-20261212"
QString backupName(const NoteBackup& backup) {
    return QStringLiteral("%1 的 %2")
        .arg(backup.day.toString(Qt::ISODate), QFileInfo(backup.path).fileName());
}

// The box after a repair or restore, or after it failed.
bool reportOutcome(QWidget* parent, const NoteResult<NoteRepair>& outcome, const QString& done,
                   const QString& failed) {
    // A failure shows the store's description of the error, says the original file is unchanged,
    // and refreshes nothing.
    if (!outcome) {
        ShowMessage(parent, kTitle,
                    QStringLiteral("%1，原文件保持不变。\n%2")
                        .arg(failed, DescribeNoteError(outcome.error())),
                    MessageIcon::Exclamation);
        return false;
    }
    // done carries its own %1 for the memo count, filled before it is placed into the outer
    // message. For example, 12 memos turn done into "…保存了 12 条备忘录。" and that becomes the outer
    // message's first line.
    ShowMessage(parent, kTitle,
                QStringLiteral("%1\n损坏的文件保留为：\n%2")
                    .arg(done.arg(outcome->memos), QDir::toNativeSeparators(outcome->damagedPath)),
                MessageIcon::Information);
    // Only a successful repair or restore rebuilds the list, through whatever is bound to
    // RefreshMainNotes.
    forms::Call(forms::RefreshMainNotes);
    return true;
}

} // namespace

void OfferNoteRepair(QWidget* parent, const NoteDamage& damage) {
    const QString file = QDir::toNativeSeparators(damage.path);
    const QString name = QFileInfo(damage.path).fileName();
    const NoteRescue rescue = PlanNoteRescue(damage.path);

    // The restore offer appears only when the plan says the backup beats a repair. "是" restores
    // and returns; "否" falls through to the repair question.
    if (rescue.restoreSavesMore()) {
        const NoteBackup& backup = *rescue.backup;
        const QString offer =
            QStringLiteral("备忘录数据库已损坏：\n%1\n\n"
                           "修复只能保存 %2 条备忘录，而最新的可用备份（%3）中有 %4 条。\n\n"
                           "现在用这个备份恢复吗？恢复后，损坏的文件改名为 "
                           "%5.damaged-日期-时间 保留在旁边；备份之后添加或更改的备忘录"
                           "不在备份中，但仍留在损坏的文件里。\n"
                           "选“否”则可以改为修复。")
                .arg(file, QString::number(rescue.repairable), backupName(backup),
                     QString::number(backup.memos), name);
        if (AskYesNo(parent, kTitle, offer)) {
            reportOutcome(parent, RestoreNoteBackup(damage.path, backup.path),
                          QStringLiteral("备忘录数据库已从备份恢复，现有 %1 条备忘录。"),
                          QStringLiteral("从备份恢复备忘录数据库失败"));
            return;
        }
    }

    // Without a usable backup the repair question is still asked, with a line saying no backup is
    // beside the file.
    const QString backupLine = rescue.backup
                                   ? QStringLiteral("最新的可用备份是 %1，其中有 %2 条备忘录。\n\n")
                                         .arg(backupName(*rescue.backup))
                                         .arg(rescue.backup->memos)
                                   : QStringLiteral("旁边没有可用的备份。\n\n");
    const QString question =
        QStringLiteral(
            "备忘录数据库已损坏：\n%1\n\n%2"
            "现在修复吗？修复时，所有还能读出的备忘录（%3 条）都会复制到一个新的 %4 "
            "中，损坏的文件改名为 %4.damaged-日期-时间 保留在旁边。\n"
            "选“否”则文件保持原样：列表只显示还能读出的备忘录，修复之前不能添加、修改或删除备忘录，"
            "下次启动时会再次询问。")
            .arg(file, backupLine, QString::number(rescue.repairable), name);
    // "否" returns here without touching the file.
    if (!AskYesNo(parent, kTitle, question))
        return;
    reportOutcome(parent, RepairNoteDb(damage.path),
                  QStringLiteral("备忘录数据库已修复，保存了 %1 条备忘录。"),
                  QStringLiteral("备忘录数据库修复失败"));
}

void WatchNoteDamage() {
    // The listener runs inside the store operation that found the damage. singleShot(0) on qApp
    // moves the question until after that operation returns, and the window active at that moment
    // becomes its parent. damage is captured by value, so the lambda keeps its own copy.
    SetNoteDamageListener([](const NoteDamage& damage) {
        // The store is in the middle of an operation: ask once it has finished.
        QTimer::singleShot(0, qApp,
                           [damage] { OfferNoteRepair(QApplication::activeWindow(), damage); });
    });
}

} // namespace vantor::memo
