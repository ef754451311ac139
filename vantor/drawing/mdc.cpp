#include "mdc.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantor::MDC {

namespace {

bool Usable(const Surface* s) {
    return s && !s->image.isNull();
}

std::uint32_t Apply(std::uint32_t rop, std::uint32_t s, std::uint32_t d) {
    switch (rop) {
    case SRCCOPY:
        return s;
    case SRCPAINT:
        return s | d;
    case SRCAND:
        return s & d;
    case SRCINVERT:
        return s ^ d;
    case NOTSRCCOPY:
        return ~s;
    case DSTINVERT:
        return ~d;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFF;
    default:
        return d;
    }
}

bool KnownRop(std::uint32_t rop) {
    switch (rop) {
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT:
    case NOTSRCCOPY:
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS:
        return true;
    default:
        return false;
    }
}

// The part of a width × height copy from (sx, sy) to (x, y) that lies inside both pictures,
// as offsets into the copy: columns [c0, c1), rows [r0, r1).
struct Span {
    int c0, c1, r0, r1;
    bool empty() const { return c0 >= c1 || r0 >= r1; }
};
Span Clip(const QImage& dst, int x, int y, const QImage& src, int sx, int sy, int width,
          int height) {
    return {std::max({0, -x, -sx}), std::min({width, dst.width() - x, src.width() - sx}),
            std::max({0, -y, -sy}), std::min({height, dst.height() - y, src.height() - sy})};
}

// Copies pixel by pixel; pixels that fall outside either picture are left alone. The source is
// read from a copy when it is the target, so overlapping copies come out right.
template <typename PixelOp>
int Blit(Surface* target, int x, int y, int width, int height, const Surface* source, int sx,
         int sy, PixelOp op) {
    if (!Usable(target) || !Usable(source) || width <= 0 || height <= 0)
        return 0;
    const QImage src = source == target ? source->image.copy() : source->image;
    QImage& dst = target->image;
    const Span span = Clip(dst, x, y, src, sx, sy, width, height);
    if (span.empty())
        return 1;
    for (int row = span.r0; row < span.r1; ++row) {
        auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y + row)) + x;
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy + row)) + sx;
        for (int col = span.c0; col < span.c1; ++col)
            op(out[col], in[col]);
    }
    return 1;
}

// SRCCOPY: whole rows at a time. Surfaces hold opaque pixels (0xffRRGGBB), so a plain copy
// keeps them opaque.
int CopyRows(Surface* target, int x, int y, int width, int height, const Surface* source, int sx,
             int sy) {
    if (!Usable(target) || !Usable(source) || width <= 0 || height <= 0)
        return 0;
    if (source->image.format() != QImage::Format_RGB32)
        return Blit(target, x, y, width, height, source, sx, sy,
                    [](QRgb& d, QRgb s) { d = s | 0xFF000000u; });
    const QImage src = source == target ? source->image.copy() : source->image;
    QImage& dst = target->image;
    const Span span = Clip(dst, x, y, src, sx, sy, width, height);
    if (span.empty())
        return 1;
    const auto bytes = std::size_t(span.c1 - span.c0) * sizeof(QRgb);
    for (int row = span.r0; row < span.r1; ++row) {
        auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y + row)) + x + span.c0;
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy + row)) + sx + span.c0;
        std::memcpy(out, in, bytes);
    }
    return 1;
}

} // namespace

QRgb ToPixel(ColorRef c) {
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

ColorRef FromPixel(QRgb p) {
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

SurfacePtr NewSurface(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    image.fill(Qt::black);
    auto surface = std::make_unique<Surface>();
    surface->image = std::move(image);
    return surface;
}

SurfacePtr SurfaceFromBitmap(QImage bitmap) {
    if (bitmap.isNull())
        return nullptr;
    auto surface = std::make_unique<Surface>();
    surface->image = bitmap.format() == QImage::Format_RGB32
                         ? std::move(bitmap)
                         : bitmap.convertToFormat(QImage::Format_RGB32);
    return surface;
}

void FreeSurface(SurfacePtr& surface) {
    surface.reset();
}

namespace {

// GBK leaves ASCII as it is; only other names need the code page's converter, which is slow to
// load.
bool IsAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QByteArray FaceNameBytes(const QString& name) {
    const QByteArray latin = name.toLatin1();
    const bool ascii = IsAscii(latin) && QString::fromLatin1(latin) == name;
    QByteArray bytes = ascii ? latin : QByteArray(QStringEncoder("GBK").encode(name));
    if (bytes.size() <= 31)
        return bytes;
    // Cut at 31 bytes, then drop a lead byte whose second half was cut off.
    int keep = 0;
    while (keep < 31) {
        const auto b = static_cast<unsigned char>(bytes[keep]);
        const int width = b >= 0x81 && b <= 0xFE ? 2 : 1;
        if (keep + width > 31)
            break;
        keep += width;
    }
    return bytes.left(keep);
}

std::optional<QFont> MakeFont(const FontDescription* d) {
    if (!d)
        return std::nullopt;
    QFont font;
    const QByteArray face = FaceNameBytes(d->name);
    font.setFamily(IsAscii(face) ? QString::fromLatin1(face)
                                 : QString(QStringDecoder("GBK").decode(face)));
    const long height = std::lround(d->size);
    if (height > 0)
        font.setPixelSize(int(height));
    font.setWeight(d->bold ? QFont::Bold : QFont::Normal);
    font.setItalic(d->italic);
    font.setUnderline(d->underline);
    font.setStrikeOut(d->strikethrough);
    return font;
}

QFont SetSurfaceFont(Surface* surface, std::optional<QString> faceName, std::optional<double> size,
                     std::optional<bool> bold, std::optional<bool> italic,
                     std::optional<bool> strikethrough, std::optional<bool> underline) {
    FontDescription d;
    const QFont platform = QGuiApplication::font();
    d.name = platform.family();
    d.size = QFontInfo(platform).pixelSize();
    if (faceName)
        d.name = *faceName;
    if (size)
        d.size = *size;
    if (bold)
        d.bold = *bold;
    if (italic)
        d.italic = *italic;
    if (strikethrough)
        d.strikethrough = *strikethrough;
    if (underline)
        d.underline = *underline;
    QFont font = *MakeFont(&d);
    if (surface)
        surface->font = font;
    return font;
}

int SetTextBackMode(Surface* surface, int mode) {
    if (!surface || (mode != Transparent && mode != Opaque))
        return 0;
    return std::exchange(surface->backMode, mode);
}

int CopyBits(Surface* target, int x, int y, int width, int height, const Surface* source, int sx,
             int sy, std::uint32_t rop) {
    if (!KnownRop(rop))
        return 0;
    if (rop == SRCCOPY)
        return CopyRows(target, x, y, width, height, source, sx, sy);
    // Operations that do not read the source need none.
    if (rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
        source = source ? source : target;
    return Blit(target, x, y, width, height, source, sx, sy,
                [rop](QRgb& d, QRgb s) { d = 0xFF000000u | (Apply(rop, s, d) & 0xFFFFFFu); });
}

int CopyBitsTransparent(Surface* target, int x, int y, int width, int height, const Surface* source,
                        int sx, int sy, ColorRef key) {
    const QRgb skip = ToPixel(key) & 0xFFFFFFu;
    return Blit(target, x, y, width, height, source, sx, sy, [skip](QRgb& d, QRgb s) {
        if ((s & 0xFFFFFFu) != skip)
            d = s | 0xFF000000u;
    });
}

int StretchBits(Surface* target, int x, int y, int w, int h, const Surface* source, int sx, int sy,
                int sw, int sh) {
    if (!Usable(target) || !Usable(source) || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return 0;
    const QImage src = source == target ? source->image.copy() : source->image;
    QImage& dst = target->image;
    // Each target pixel takes the source pixel whose span holds the target pixel's centre.
    std::vector<int> column(std::size_t(w), -1);
    for (int col = 0; col < w; ++col) {
        const int tx = x + col;
        const int sxx = sx + int((2LL * col + 1) * sw / (2LL * w));
        if (tx >= 0 && tx < dst.width() && sxx >= 0 && sxx < src.width())
            column[std::size_t(col)] = sxx;
    }
    for (int row = 0; row < h; ++row) {
        const int ty = y + row;
        const int syy = sy + int((2LL * row + 1) * sh / (2LL * h));
        if (ty < 0 || ty >= dst.height() || syy < 0 || syy >= src.height())
            continue;
        auto* out = reinterpret_cast<QRgb*>(dst.scanLine(ty)) + x;
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(syy));
        for (int col = 0; col < w; ++col)
            if (const int from = column[std::size_t(col)]; from >= 0)
                out[col] = in[from] | 0xFF000000u;
    }
    return 1;
}

int FillAlpha(Surface* target, int x, int y, int width, int height, ColorRef colour, int opacity) {
    const int a = std::clamp(opacity, 0, 255);
    auto fill = NewSurface(width, height);
    if (!fill || !Usable(target))
        return 0;
    fill->image.fill(ToPixel(colour));
    if (a == 255)
        return CopyBits(target, x, y, width, height, fill.get(), 0, 0, SRCCOPY);
    auto mix = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
    return Blit(target, x, y, width, height, fill.get(), 0, 0, [&mix](QRgb& d, QRgb s) {
        d = qRgb(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)), mix(qBlue(s), qBlue(d)));
    });
}

int DrawTextBox(Surface* target, const QString& text, int x, int y, int width, int height,
                std::uint32_t format) {
    if (!Usable(target))
        return 0;
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical placement applies to a single line only.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;

    const QRect box(x, y, width, height);
    QPainter painter(&target->image);
    painter.setFont(target->font);
    const QRect bounds = painter.boundingRect(box, flags, text);
    if (format & DT_CALCRECT)
        return bounds.height();
    if (!(format & DT_NOCLIP))
        painter.setClipRect(box);
    if (target->backMode == Opaque)
        painter.fillRect(bounds, QColor::fromRgb(ToPixel(target->backColor)));
    painter.setPen(QColor::fromRgb(ToPixel(target->textColor)));
    painter.drawText(box, flags, text);
    return bounds.height();
}

int DrawNineGrid(Surface* target, int x, int y, int w, int h, const Surface* source, int sx, int sy,
                 int sw, int sh, int left, int top, int right, int bottom,
                 std::optional<ColorRef> key) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || !Usable(source))
        return 0;
    auto temp = NewSurface(w, h);
    if (!temp)
        return 0;
    Surface* t = temp.get();
    // A border of 0 or less has no fixed strip and counts as 0 in the sums.
    const int L = std::max(left, 0), T = std::max(top, 0);
    const int R = std::max(right, 0), B = std::max(bottom, 0);
    if (L == 0 && T == 0 && R == 0 && B == 0) {
        StretchBits(t, 0, 0, w, h, source, sx, sy, sw, sh);
    } else {
        // Corners are copied as they are; edges and centre are stretched.
        if (L > 0 && T > 0)
            CopyBits(t, 0, 0, L, T, source, sx, sy);
        if (R > 0 && T > 0)
            CopyBits(t, w - R, 0, R, T, source, sx + sw - R, sy);
        if (L > 0 && B > 0)
            CopyBits(t, 0, h - B, L, B, source, sx, sy + sh - B);
        if (R > 0 && B > 0)
            CopyBits(t, w - R, h - B, R, B, source, sx + sw - R, sy + sh - B);
        if (L > 0)
            StretchBits(t, 0, T, L, h - T - B, source, sx, sy + T, L, sh - T - B);
        if (R > 0)
            StretchBits(t, w - R, T, R, h - T - B, source, sx + sw - R, sy + T, R, sh - T - B);
        if (T > 0)
            StretchBits(t, L, 0, w - L - R, T, source, sx + L, sy, sw - L - R, T);
        if (B > 0)
            StretchBits(t, L, h - B, w - L - R, B, source, sx + L, sy + sh - B, sw - L - R, B);
        StretchBits(t, L, T, w - L - R, h - T - B, source, sx + L, sy + T, sw - L - R, sh - T - B);
    }
    return key ? CopyBitsTransparent(target, x, y, w, h, t, 0, 0, *key)
               : CopyBits(target, x, y, w, h, t, 0, 0, SRCCOPY);
}

} // namespace vantor::MDC
