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

void OfferNoteRepair(QWidget* parent, const NoteDamage& damage) {
    const QString title = QStringLiteral("提示");
    const QString file = QDir::toNativeSeparators(damage.path);
    const QString name = QFileInfo(damage.path).fileName();
    const QString question =
        QStringLiteral("备忘录数据库已损坏：\n%1\n\n"
                       "现在修复吗？修复时，所有还能读出的备忘录都会复制到一个新的 %2 中，"
                       "损坏的文件改名为 %2.damaged-日期-时间 保留在旁边。\n"
                       "选“否”则文件保持原样，列表只显示还能读出的备忘录。")
            .arg(file, name);
    if (!AskYesNo(parent, title, question))
        return;
    const auto repair = RepairNoteDb(damage.path);
    if (!repair) {
        ShowMessage(parent, title,
                    QStringLiteral("备忘录数据库修复失败，原文件保持不变。\n%1")
                        .arg(DescribeNoteError(repair.error())),
                    MessageIcon::Exclamation);
        return;
    }
    ShowMessage(parent, title,
                QStringLiteral("备忘录数据库已修复，保存了 %1 条备忘录。\n损坏的文件保留为：\n%2")
                    .arg(repair->memos)
                    .arg(QDir::toNativeSeparators(repair->damagedPath)),
                MessageIcon::Information);
    forms::Call(forms::RefreshMainNotes);
}

void WatchNoteDamage() {
    SetNoteDamageListener([](const NoteDamage& damage) {
        // The store is in the middle of an operation: ask once it has finished.
        QTimer::singleShot(0, qApp,
                           [damage] { OfferNoteRepair(QApplication::activeWindow(), damage); });
    });
}

} // namespace vantor::memo
