#pragma once

#include <QString>

class QCoreApplication;

namespace qtchinese {

// Loads Qt's own Simplified Chinese texts (standard buttons such as 确定, 取消, 是, 否, the
// standard dialogs, the embedded browser's context menu) into `app`, whatever language the machine
// is set to: both programs speak only Chinese. Looked for beside the program ("translations")
// first, then where Qt keeps its translations. False when none was found; Qt's texts then stay
// English.
bool Install(QCoreApplication& app);

// Where Install looks, in order.
QStringList SearchFolders();

} // namespace qtchinese
