#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace vantor {

namespace {

const QString& standIn() {
    static const QString name = QStringLiteral("Noto Sans CJK SC");
    return name;
}

// Asked once; the font list it reads is the one the first text drawn would read anyway.
bool songTiInstalled() {
    static const bool installed = QFontDatabase::hasFamily(QStringLiteral("SimSun"));
    return installed;
}

} // namespace

void UseChineseFonts() {
    // A substitute is used only where the face itself is missing.
    QFont::insertSubstitution(QStringLiteral("宋体"), standIn());
    QFont::insertSubstitution(QStringLiteral("SimSun"), standIn());
    QFont font = QApplication::font();
    if (songTiInstalled())
        font.setFamilies({QStringLiteral("SimSun"), standIn()});
    else
        font.setFamily(standIn());
    font.setPointSize(9);
    // 宋体 has no bold face of its own and is emboldened where it is drawn bold. Asking for the
    // regular face does the same with its stand-in: bold text (a header, a day number, the
    // memo hint) then does not open a second CJK font of several megabytes.
    font.setStyleName(QStringLiteral("Regular"));
    // 宋体 at these sizes is drawn from bitmaps on the pixel grid. Full hinting keeps its stand-in
    // as crisp, and each glyph is rasterised once, where lighter hinting rasterises it again for
    // each fraction of a pixel it starts at.
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
}

QFont SongTi() {
    QFont font(songTiInstalled() ? QStringLiteral("宋体") : standIn());
    font.setStyleName(QStringLiteral("Regular")); // bold is emboldened, as with the default font
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace vantor
