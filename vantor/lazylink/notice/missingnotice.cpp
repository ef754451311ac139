#include "missingnotice.h"

#include "lazylink.h"
#include "msgbox.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vantor::lazylink {

namespace {

void tell(const char* soname, const char*, const char*) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return; // standard error has it
    const QString text = MissingLibraryText(soname);
    // Posted: the call that found the library missing may be on any thread, and in the middle of
    // its caller's work.
    QMetaObject::invokeMethod(
        app,
        [text] {
            msgbox::ShowMessage(nullptr, QStringLiteral("提示"), text,
                                msgbox::MessageIcon::Exclamation);
        },
        Qt::QueuedConnection);
}

} // namespace

QString MissingLibraryText(const char* soname) {
    const QString name = QString::fromUtf8(soname);
    QString what;
    if (name.startsWith(QLatin1String("libsqlcipher")))
        what =
            QStringLiteral("找不到 SQLCipher 数据库组件（%1）。备忘录已停用：不能查看、添加或修改"
                           "备忘录，也没有备忘录提醒和日历上的备忘录标记。");
    else if (name.startsWith(QLatin1String("libical")))
        what = QStringLiteral("找不到 iCalendar 日历组件（%1）。日历文件的导入和导出已停用。");
    else
        what = QStringLiteral("找不到组件 %1，用到它的功能已停用。");
    return what.arg(name) + QStringLiteral("\r\n其他功能照常可用。请安装该组件后重新启动 Vantor。");
}

void TellMissingLibraries() {
    SetMissingHandler(&tell);
}

} // namespace vantor::lazylink
