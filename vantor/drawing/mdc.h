#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Off-screen drawing surfaces. A surface owns its picture and the font last selected into it;
// everything the tab strip shows is drawn here first and reaches the screen as one copy.
// Coordinates and sizes are pixels; colours are 0x00BBGGRR values, as the skin code writes them.
namespace vantor::MDC {

using ColorRef = std::uint32_t;

constexpr ColorRef RGB(int r, int g, int b) {
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
// The same colour as a pixel of a surface (opaque 0xFFRRGGBB) and back.
QRgb ToPixel(ColorRef colour);
ColorRef FromPixel(QRgb pixel);

// Text background modes.
enum BackMode { Transparent = 1, Opaque = 2 };

// Raster operations understood by CopyBits.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086;
inline constexpr std::uint32_t SRCAND = 0x008800C6;
inline constexpr std::uint32_t SRCINVERT = 0x00660046;
inline constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
inline constexpr std::uint32_t DSTINVERT = 0x00550009;
inline constexpr std::uint32_t BLACKNESS = 0x00000042;
inline constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Format flags of DrawTextBox.
inline constexpr std::uint32_t DT_LEFT = 0x0;
inline constexpr std::uint32_t DT_CENTER = 0x1;
inline constexpr std::uint32_t DT_RIGHT = 0x2;
inline constexpr std::uint32_t DT_VCENTER = 0x4;
inline constexpr std::uint32_t DT_BOTTOM = 0x8;
inline constexpr std::uint32_t DT_WORDBREAK = 0x10;
inline constexpr std::uint32_t DT_SINGLELINE = 0x20;
inline constexpr std::uint32_t DT_NOCLIP = 0x100;
inline constexpr std::uint32_t DT_CALCRECT = 0x400;
inline constexpr std::uint32_t DT_NOPREFIX = 0x800;

struct Surface {
    QImage image; // always Format_RGB32
    QFont font;
    int backMode = Opaque;
    ColorRef textColor = RGB(0, 0, 0);
    ColorRef backColor = RGB(255, 255, 255);
};
using SurfacePtr = std::unique_ptr<Surface>;

struct FontDescription {
    QString name;
    double size = 12; // used directly as the cell height in pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int charset = 1; // kept for the record; Qt chooses glyphs per character
};

// A width × height surface (black), or null when either side is not positive.
SurfacePtr NewSurface(int width, int height);
// A surface that takes the picture over; null for a null picture.
SurfacePtr SurfaceFromBitmap(QImage bitmap);
// Releases the surface with its picture and font; the pointer becomes null.
void FreeSurface(SurfacePtr& surface);

// The face name as the font record holds it: GBK, at most 31 bytes, never ending in half a
// character.
QByteArray FaceNameBytes(const QString& name);
// The font of a description (size as pixel height, weight 700 when bold, else 400); none
// without a description.
std::optional<QFont> MakeFont(const FontDescription* description);
// Makes a font from the platform's defaults and the given arguments and selects it into the
// surface, replacing the one selected before. Returns the new font.
QFont SetSurfaceFont(Surface* surface, std::optional<QString> faceName = {},
                     std::optional<double> size = {}, std::optional<bool> bold = {},
                     std::optional<bool> italic = {}, std::optional<bool> strikethrough = {},
                     std::optional<bool> underline = {});
// Sets the text background mode (Transparent or Opaque); returns the previous mode, 0 for a
// null surface or an unknown mode.
int SetTextBackMode(Surface* surface, int mode);

// Copies width × height pixels from source (sx, sy) to target (x, y) with a raster operation.
// Nonzero on success. Source and target may be the same surface.
int CopyBits(Surface* target, int x, int y, int width, int height, const Surface* source, int sx,
             int sy, std::uint32_t rop = SRCCOPY);
// The same copy with SRCCOPY, leaving out source pixels of the key colour.
int CopyBitsTransparent(Surface* target, int x, int y, int width, int height, const Surface* source,
                        int sx, int sy, ColorRef key);
// Blends a rectangle of one colour onto the target at a constant opacity (clamped to 0-255;
// 255 replaces, 0 leaves the target unchanged). Nonzero on success.
int FillAlpha(Surface* target, int x, int y, int width, int height, ColorRef colour, int opacity);
// Draws text into the box with the target's font, text colour and background mode. Returns the
// height of the drawn text.
int DrawTextBox(Surface* target, const QString& text, int x, int y, int width, int height,
                std::uint32_t format);
// Draws source (sx, sy, sw × sh) into target (x, y, w × h) keeping the border strips unscaled
// and stretching the edges and the centre. A border of 0 or less has no fixed strip. With a key
// colour, pixels of that colour are not copied. Returns the result of the final copy, 0 when
// nothing is drawn.
int DrawNineGrid(Surface* target, int x, int y, int w, int h, const Surface* source, int sx, int sy,
                 int sw, int sh, int left, int top, int right, int bottom,
                 std::optional<ColorRef> key = {});

// Stretches source (sx, sy, sw × sh) onto target (x, y, w × h), nearest pixel, SRCCOPY.
// Nonzero on success.
int StretchBits(Surface* target, int x, int y, int w, int h, const Surface* source, int sx, int sy,
                int sw, int sh);

} // namespace vantor::MDC
