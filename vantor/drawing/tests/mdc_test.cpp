#include "mdc.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace vantor::MDC;

namespace {

QRgb At(const Surface* s, int x, int y) {
    return s->image.pixel(x, y) | 0xFF000000u;
}

// A surface whose every pixel has its own colour, so a copied pixel tells where it came from.
SurfacePtr Numbered(int w, int h) {
    auto s = NewSurface(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s->image.setPixel(x, y, qRgb(10 + 20 * x, 10 + 20 * y, 77));
    return s;
}
QRgb Src(int x, int y) {
    return qRgb(10 + 20 * x, 10 + 20 * y, 77);
}

TEST(SurfaceTest, CreationAndRelease) {
    EXPECT_EQ(NewSurface(0, 5), nullptr);
    EXPECT_EQ(NewSurface(5, -1), nullptr);
    auto s = NewSurface(3, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->image.size(), QSize(3, 2));
    FreeSurface(s);
    EXPECT_EQ(s, nullptr);

    EXPECT_EQ(SurfaceFromBitmap(QImage()), nullptr);
    QImage rgb888(2, 1, QImage::Format_RGB888);
    rgb888.setPixel(0, 0, qRgb(1, 2, 3));
    rgb888.setPixel(1, 0, qRgb(200, 100, 50));
    auto held = SurfaceFromBitmap(rgb888);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->image.format(), QImage::Format_RGB32);
    EXPECT_EQ(At(held.get(), 1, 0), qRgb(200, 100, 50));
}

TEST(SurfaceTest, ColourValuesAreBgr) {
    EXPECT_EQ(RGB(251, 252, 249), 16383227u);
    EXPECT_EQ(ToPixel(RGB(1, 2, 3)), qRgb(1, 2, 3));
    EXPECT_EQ(FromPixel(qRgb(1, 2, 3)), RGB(1, 2, 3));
}

// The 1 × 24 strip background into a 600 × 34 strip, bottom border 1: 33 rows stretched from
// the first 23 source rows, then the last source row as the strip's last line.
TEST(NineGridTest, StripBackgroundKeepsTheBottomLine) {
    auto column = NewSurface(1, 24);
    for (int y = 0; y < 24; ++y)
        column->image.setPixel(0, y, qRgb(y * 10, 100, 200));
    auto strip = NewSurface(600, 34);
    EXPECT_NE(DrawNineGrid(strip.get(), 0, 0, 600, 34, column.get(), 0, 0, 1, 24, 0, 0, 0, 1), 0);

    std::vector<int> sourceRow;
    for (int y = 0; y < 34; ++y) {
        const QRgb first = At(strip.get(), 0, y);
        for (int x = 1; x < 600; ++x)
            ASSERT_EQ(At(strip.get(), x, y), first) << "row " << y << " is not one colour";
        sourceRow.push_back(qRed(first) / 10);
    }
    EXPECT_EQ(sourceRow[33], 23);
    EXPECT_EQ(sourceRow[0], 0);
    EXPECT_EQ(sourceRow[32], 22);
    std::set<int> used(sourceRow.begin(), sourceRow.begin() + 33);
    EXPECT_EQ(used.size(), 23u) << "every gradient row shows";
    for (int y = 1; y < 33; ++y)
        EXPECT_LE(sourceRow[y - 1], sourceRow[y]);
}

struct GridCase {
    const char* name;
    int left, top, right, bottom;
    // Target pixel and the source pixel it must hold.
    std::vector<std::pair<QPoint, QPoint>> expect;
};

// A 4 × 4 source into 8 × 8: fixed strips come out unscaled, the rest stretched.
TEST(NineGridTest, BordersTable) {
    const GridCase cases[] = {
        {"no borders stretch the whole source",
         0,
         0,
         0,
         0,
         {{{0, 0}, {0, 0}}, {{7, 7}, {3, 3}}, {{7, 0}, {3, 0}}, {{0, 7}, {0, 3}}}},
        {"negative borders count as none", -2, 0, -1, 0, {{{0, 0}, {0, 0}}, {{7, 7}, {3, 3}}}},
        {"left only",
         1,
         0,
         0,
         0,
         {{{0, 0}, {0, 0}}, {{0, 7}, {0, 3}}, {{1, 0}, {1, 0}}, {{7, 7}, {3, 3}}}},
        {"top only",
         0,
         1,
         0,
         0,
         {{{0, 0}, {0, 0}}, {{7, 0}, {3, 0}}, {{0, 1}, {0, 1}}, {{7, 7}, {3, 3}}}},
        {"right only",
         0,
         0,
         1,
         0,
         {{{7, 0}, {3, 0}}, {{7, 7}, {3, 3}}, {{6, 0}, {2, 0}}, {{0, 0}, {0, 0}}}},
        {"bottom only",
         0,
         0,
         0,
         1,
         {{{0, 7}, {0, 3}}, {{7, 7}, {3, 3}}, {{0, 6}, {0, 2}}, {{0, 0}, {0, 0}}}},
        {"all four",
         1,
         1,
         1,
         1,
         {{{0, 0}, {0, 0}},
          {{7, 0}, {3, 0}},
          {{0, 7}, {0, 3}},
          {{7, 7}, {3, 3}},
          {{0, 1}, {0, 1}},
          {{0, 6}, {0, 2}},
          {{7, 1}, {3, 1}},
          {{7, 6}, {3, 2}},
          {{1, 0}, {1, 0}},
          {{6, 0}, {2, 0}},
          {{1, 7}, {1, 3}},
          {{6, 7}, {2, 3}},
          {{1, 1}, {1, 1}},
          {{6, 6}, {2, 2}}}},
        {"wide corners",
         2,
         2,
         0,
         0,
         {{{0, 0}, {0, 0}}, {{1, 1}, {1, 1}}, {{2, 2}, {2, 2}}, {{7, 7}, {3, 3}}}},
    };
    auto source = Numbered(4, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = NewSurface(10, 10);
        target->image.fill(Qt::white);
        EXPECT_NE(DrawNineGrid(target.get(), 1, 1, 8, 8, source.get(), 0, 0, 4, 4, c.left, c.top,
                               c.right, c.bottom),
                  0);
        for (const auto& [t, s] : c.expect)
            EXPECT_EQ(At(target.get(), t.x() + 1, t.y() + 1), Src(s.x(), s.y()))
                << "target " << t.x() << "," << t.y();
        // Nothing outside the target rectangle.
        EXPECT_EQ(At(target.get(), 0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(At(target.get(), 9, 9), qRgb(255, 255, 255));
    }
}

TEST(NineGridTest, ZeroSizeDrawsNothing) {
    auto source = Numbered(4, 4);
    const int sizes[][4] = {{0, 8, 4, 4}, {8, 0, 4, 4}, {8, 8, 0, 4}, {8, 8, 4, 0}};
    for (const auto& s : sizes) {
        auto target = NewSurface(8, 8);
        target->image.fill(Qt::white);
        EXPECT_EQ(DrawNineGrid(target.get(), 0, 0, s[0], s[1], source.get(), 0, 0, s[2], s[3], 1, 1,
                               1, 1),
                  0);
        EXPECT_EQ(At(target.get(), 0, 0), qRgb(255, 255, 255));
    }
}

TEST(NineGridTest, KeyColourIsLeftOut) {
    auto source = NewSurface(2, 2);
    source->image.fill(qRgb(255, 0, 255));
    source->image.setPixel(1, 1, qRgb(1, 2, 3));
    auto target = NewSurface(4, 4);
    target->image.fill(Qt::white);
    DrawNineGrid(target.get(), 0, 0, 4, 4, source.get(), 0, 0, 2, 2, 0, 0, 0, 0, RGB(255, 0, 255));
    EXPECT_EQ(At(target.get(), 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(At(target.get(), 3, 3), qRgb(1, 2, 3));
}

TEST(FillAlphaTest, OpacityIsClampedAndBlended) {
    struct Case {
        int opacity;
        QRgb expected;
    };
    const Case cases[] = {{0, qRgb(0, 0, 0)},
                          {128, qRgb(100, 50, 25)},
                          {255, qRgb(200, 100, 50)},
                          {300, qRgb(200, 100, 50)},
                          {-5, qRgb(0, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        auto target = NewSurface(6, 6);
        EXPECT_NE(FillAlpha(target.get(), 1, 1, 4, 4, RGB(200, 100, 50), c.opacity), 0);
        const QRgb got = At(target.get(), 2, 2);
        EXPECT_NEAR(qRed(got), qRed(c.expected), 1);
        EXPECT_NEAR(qGreen(got), qGreen(c.expected), 1);
        EXPECT_NEAR(qBlue(got), qBlue(c.expected), 1);
        EXPECT_EQ(At(target.get(), 0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(At(target.get(), 5, 5), qRgb(0, 0, 0));
    }
    EXPECT_EQ(FillAlpha(nullptr, 0, 0, 4, 4, 0, 255), 0);
}

TEST(CopyTest, TransparentCopySkipsTheKey) {
    auto source = NewSurface(3, 1);
    source->image.setPixel(0, 0, qRgb(10, 20, 30));
    source->image.setPixel(1, 0, qRgb(255, 0, 255));
    source->image.setPixel(2, 0, qRgb(40, 50, 60));
    auto target = NewSurface(3, 1);
    target->image.fill(qRgb(7, 7, 7));
    EXPECT_NE(CopyBitsTransparent(target.get(), 0, 0, 3, 1, source.get(), 0, 0, RGB(255, 0, 255)),
              0);
    EXPECT_EQ(At(target.get(), 0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(At(target.get(), 1, 0), qRgb(7, 7, 7));
    EXPECT_EQ(At(target.get(), 2, 0), qRgb(40, 50, 60));
}

TEST(CopyTest, RasterOperations) {
    struct Case {
        std::uint32_t rop;
        QRgb expected; // source 0x0F0F0F onto target 0x333333
        int result;
    };
    const Case cases[] = {
        {SRCCOPY, qRgb(0x0F, 0x0F, 0x0F), 1},    {SRCPAINT, qRgb(0x3F, 0x3F, 0x3F), 1},
        {SRCAND, qRgb(0x03, 0x03, 0x03), 1},     {SRCINVERT, qRgb(0x3C, 0x3C, 0x3C), 1},
        {NOTSRCCOPY, qRgb(0xF0, 0xF0, 0xF0), 1}, {DSTINVERT, qRgb(0xCC, 0xCC, 0xCC), 1},
        {BLACKNESS, qRgb(0, 0, 0), 1},           {WHITENESS, qRgb(0xFF, 0xFF, 0xFF), 1},
        {0x12345678, qRgb(0x33, 0x33, 0x33), 0}};
    auto source = NewSurface(1, 1);
    source->image.fill(qRgb(0x0F, 0x0F, 0x0F));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rop);
        auto target = NewSurface(1, 1);
        target->image.fill(qRgb(0x33, 0x33, 0x33));
        EXPECT_EQ(CopyBits(target.get(), 0, 0, 1, 1, source.get(), 0, 0, c.rop) != 0, c.result);
        EXPECT_EQ(At(target.get(), 0, 0), c.expected);
    }
}

TEST(CopyTest, OverlappingCopyOnOneSurfaceAndClipping) {
    auto s = Numbered(4, 1);
    EXPECT_NE(CopyBits(s.get(), 1, 0, 3, 1, s.get(), 0, 0), 0);
    EXPECT_EQ(At(s.get(), 0, 0), Src(0, 0));
    EXPECT_EQ(At(s.get(), 1, 0), Src(0, 0));
    EXPECT_EQ(At(s.get(), 2, 0), Src(1, 0));
    EXPECT_EQ(At(s.get(), 3, 0), Src(2, 0));

    // Parts outside either picture are skipped, not wrapped or crashed on.
    s = Numbered(4, 1);
    auto target = NewSurface(2, 2);
    target->image.fill(Qt::white);
    EXPECT_NE(CopyBits(target.get(), -1, 0, 10, 10, s.get(), 0, 0), 0);
    EXPECT_EQ(At(target.get(), 0, 0), Src(1, 0));
    EXPECT_EQ(At(target.get(), 0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(CopyBits(nullptr, 0, 0, 1, 1, s.get(), 0, 0), 0);
    EXPECT_EQ(CopyBits(target.get(), 0, 0, 1, 1, nullptr, 0, 0), 0);
}

TEST(FontTest, MakeFont) {
    EXPECT_FALSE(MakeFont(nullptr).has_value());

    FontDescription d;
    d.name = QString::fromUtf8("宋体");
    d.size = 13.6;
    d.bold = true;
    d.italic = true;
    d.underline = true;
    d.strikethrough = true;
    const QFont f = *MakeFont(&d);
    EXPECT_EQ(f.family(), QString::fromUtf8("宋体"));
    EXPECT_EQ(f.pixelSize(), 14);
    EXPECT_EQ(f.weight(), 700);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_TRUE(f.strikeOut());
    d.bold = false;
    EXPECT_EQ(MakeFont(&d)->weight(), 400);
}

TEST(FontTest, FaceNameIsAtMost31BytesOfGbk) {
    struct Case {
        QString name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QString::fromUtf8("宋体"), QByteArray("\xCB\xCE\xCC\xE5")},
        {QString(40, QLatin1Char('a')), QByteArray(31, 'a')},
        // 16 characters of two bytes: the 16th would be cut in half, so it is dropped.
        {QString::fromUtf8("宋体宋体宋体宋体宋体宋体宋体宋体"),
         QByteArray("\xCB\xCE\xCC\xE5").repeated(7) + QByteArray("\xCB\xCE")},
        {QStringLiteral("a") + QString::fromUtf8("宋体宋体宋体宋体宋体宋体宋体宋体"),
         QByteArray("a") + QByteArray("\xCB\xCE\xCC\xE5").repeated(7) + QByteArray("\xCB\xCE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray got = FaceNameBytes(c.name);
        EXPECT_EQ(got, c.bytes);
        EXPECT_LE(got.size(), 31);
    }
}

TEST(FontTest, SurfaceFontAndBackMode) {
    auto s = NewSurface(10, 10);
    const QFont f = SetSurfaceFont(s.get(), QStringLiteral("Noto Sans CJK SC"), 14);
    EXPECT_EQ(s->font, f);
    EXPECT_EQ(f.pixelSize(), 14);
    EXPECT_EQ(f.weight(), 400);
    EXPECT_EQ(SetSurfaceFont(s.get(), {}, {}, true).weight(), 700);

    EXPECT_EQ(SetTextBackMode(s.get(), Transparent), Opaque);
    EXPECT_EQ(SetTextBackMode(s.get(), Opaque), Transparent);
    EXPECT_EQ(SetTextBackMode(s.get(), 7), 0);
    EXPECT_EQ(s->backMode, Opaque);
    EXPECT_EQ(SetTextBackMode(nullptr, Opaque), 0);
}

// The bounding box of the pixels that differ from `back`.
QRect Ink(const Surface* s, QRgb back) {
    QRect box;
    for (int y = 0; y < s->image.height(); ++y)
        for (int x = 0; x < s->image.width(); ++x)
            if (At(s, x, y) != back)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(TextTest, CentredOnOneLine) {
    auto s = NewSurface(120, 40);
    s->image.fill(qRgb(0, 0, 255));
    SetSurfaceFont(s.get(), QStringLiteral("Noto Sans CJK SC"), 14);
    SetTextBackMode(s.get(), Transparent);
    const int height = DrawTextBox(s.get(), QString::fromUtf8("日历查询"), 20, 0, 80, 40,
                                   DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_GE(height, 14);
    EXPECT_LE(height, 40);
    const QRect ink = Ink(s.get(), qRgb(0, 0, 255));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(20, 0, 80, 40).contains(ink));
    EXPECT_NEAR(ink.center().x(), 60, 3);
    EXPECT_NEAR(ink.center().y(), 20, 3);
    // Black text, and nothing filled behind it in transparent mode.
    EXPECT_EQ(At(s.get(), ink.left() - 1, 20), qRgb(0, 0, 255));
}

TEST(TextTest, OpaqueModeFillsBehindTheText) {
    auto s = NewSurface(120, 40);
    s->image.fill(qRgb(0, 0, 255));
    SetSurfaceFont(s.get(), QStringLiteral("Noto Sans CJK SC"), 14);
    DrawTextBox(s.get(), QStringLiteral("Tab"), 0, 0, 120, 40, DT_LEFT | DT_SINGLELINE);
    EXPECT_EQ(At(s.get(), 1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(At(s.get(), 110, 30), qRgb(0, 0, 255));
}

} // namespace
