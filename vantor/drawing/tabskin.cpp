#include "tabskin.h"

#include "imagefile.h"

#include <QFileInfo>

namespace vantor::tabskin {

MDC::SurfacePtr LoadSkin(const QString& resource) {
    return MDC::SurfaceFromBitmap(
        ReadImageAs(resource, QFileInfo(resource).suffix().toLower().toLatin1().constData()));
}

Piece TabPiece(int TabIndex, int State, int selected) {
    if (TabIndex == selected)
        return {7, 0, 3, 24, 1, 3, 1, 0};
    if (TabIndex < selected)
        return {3 * State + 1, 0, 2, 24, 1, 0, 0, 0};
    return {3 * State + 2, 0, 2, 24, 0, 0, 1, 0};
}

void DrawBackGround(MDC::Surface* hDC, int Width, int Height, const MDC::Surface* skin,
                    int tabHeight) {
    MDC::FillAlpha(hDC, 0, 0, Width, Height, kControlBack, 255);
    MDC::DrawNineGrid(hDC, 0, 0, Width, tabHeight, skin, 0, 0, 1, 24, 0, 0, 0, 1);
}

void DrawTab(MDC::Surface* hDC, int TabIndex, int State, int Left, int Top, int Width, int Height,
             int selected, const QString& caption, const MDC::Surface* skin) {
    const Piece p = TabPiece(TabIndex, State, selected);
    MDC::DrawNineGrid(hDC, Left, Top, Width, Height, skin, p.sx, p.sy, p.sw, p.sh, p.left, p.top,
                      p.right, p.bottom);
    MDC::DrawTextBox(hDC, caption, Left, Top, Width, Height,
                     MDC::DT_CENTER | MDC::DT_VCENTER | MDC::DT_SINGLELINE);
}

} // namespace vantor::tabskin
