#include "fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace vantor {

void UseChineseFonts() {
    // A substitute is used only where the face itself is missing, and a font takes the first of
    // its families that exists: no need to list the machine's fonts, which is slow.
    const QString fallback = QStringLiteral("Noto Sans CJK SC");
    QFont::insertSubstitution(QStringLiteral("宋体"), fallback);
    QFont::insertSubstitution(QStringLiteral("SimSun"), fallback);
    QFont font = QApplication::font();
    // Where 宋体 is missing, as on most Linux desktops, asking for it first would cost every
    // size and weight of the default font a failed search before the stand-in is found.
    if (QFontDatabase::hasFamily(QStringLiteral("SimSun")))
        font.setFamilies({QStringLiteral("SimSun"), fallback});
    else
        font.setFamily(fallback);
    font.setPointSize(9);
    // 宋体 has no bold face of its own and is emboldened where it is drawn bold. Asking for the
    // regular face does the same with its stand-in: bold text (a header, a day number, the
    // memo hint) then does not open a second CJK font of several megabytes.
    font.setStyleName(QStringLiteral("Regular"));
    QApplication::setFont(font);
}

} // namespace vantor
