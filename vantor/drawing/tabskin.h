#pragma once

#include "mdc.h"

#include <QString>

// The main window's look of the tab strip, drawn from the 10 × 24 skin picture "QQ2010":
// column 0 the strip background, 1-3 a normal tab, 4-6 the tab under the mouse, 7-9 the
// selected tab.
namespace vantor::tabskin {

// Background of the tab control around and below the strip.
inline constexpr MDC::ColorRef kControlBack = MDC::RGB(251, 252, 249);
// Where the skin picture is found among the program's resources.
inline constexpr const char* kSkinResource = ":/QQ2010.bmp";

// The skin as a surface ("QQ2010"); null if the resource yields no picture.
MDC::SurfacePtr LoadSkin(const QString& resource = QString::fromLatin1(kSkinResource));

// Source rectangle in the skin and the borders kept unscaled when it is drawn into a tab.
struct Piece {
    int sx, sy, sw, sh;
    int left, top, right, bottom;
    friend bool operator==(const Piece&, const Piece&) = default;
};
// The piece for a tab: the selected tab from columns 7-9; a tab left of it from 1-2 (its
// separator on the left), right of it from 2-3 (separator on the right); three columns on for
// the tab under the mouse (State 1).
Piece TabPiece(int TabIndex, int State, int selected);

// Fills the control with its background colour and stretches skin column 0 across the strip
// (Width × tabHeight), its last row kept as the strip's bottom line.
void DrawBackGround(MDC::Surface* hDC, int Width, int Height, const MDC::Surface* skin,
                    int tabHeight);
// Draws one tab from the skin and its caption centred on one line.
void DrawTab(MDC::Surface* hDC, int TabIndex, int State, int Left, int Top, int Width, int Height,
             int selected, const QString& caption, const MDC::Surface* skin);

} // namespace vantor::tabskin
