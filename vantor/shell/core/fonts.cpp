#include "fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace vantor {

void UseChineseFonts() {
    const QStringList families = QFontDatabase::families();
    const QString fallback = QStringLiteral("Noto Sans CJK SC");
    for (const QString& face : {QStringLiteral("宋体"), QStringLiteral("SimSun")}) {
        if (!families.contains(face))
            QFont::insertSubstitution(face, fallback);
    }
    QFont font = QApplication::font();
    font.setFamilies(
        {families.contains(QStringLiteral("SimSun")) ? QStringLiteral("SimSun") : fallback});
    font.setPointSize(9);
    QApplication::setFont(font);
}

} // namespace vantor
