#include "fonts.h"

#include <QApplication>
#include <QFont>

namespace vantor {

void UseChineseFonts() {
    // A substitute is used only where the face itself is missing, and a font takes the first of
    // its families that exists: no need to list the machine's fonts, which is slow.
    const QString fallback = QStringLiteral("Noto Sans CJK SC");
    QFont::insertSubstitution(QStringLiteral("宋体"), fallback);
    QFont::insertSubstitution(QStringLiteral("SimSun"), fallback);
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("SimSun"), fallback});
    font.setPointSize(9);
    QApplication::setFont(font);
}

} // namespace vantor
