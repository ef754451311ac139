#include "tabskin.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vantor;

namespace {

// The delivered skin: its size, depth and the colours the strip's look depends on.
TEST(SkinTest, DeliveredPictureHasTheLayoutOfTheStrip) {
    QFile file(QString::fromLatin1(tabskin::kSkinResource));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 30);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(quint8(bytes[28]), 24) << "24 bits per pixel";

    const auto skin = tabskin::LoadSkin();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->image.size(), QSize(10, 24));
    struct Probe {
        int x, y;
        QRgb colour;
    };
    const Probe probes[] = {
        {0, 0, qRgb(0xEA, 0xF5, 0xFE)},  {0, 22, qRgb(0xD3, 0xE5, 0xF6)},
        {0, 23, qRgb(0x89, 0xB8, 0xE4)}, {1, 0, qRgb(0xE0, 0xEF, 0xFB)},
        {1, 11, qRgb(0x7A, 0xB1, 0xD9)}, {3, 22, qRgb(0xE0, 0xEF, 0xFB)},
        {2, 23, qRgb(0x89, 0xB8, 0xE4)}, {5, 0, qRgb(0xD6, 0xEF, 0xFF)},
        {5, 22, qRgb(0xAF, 0xE1, 0xFD)}, {4, 0, qRgb(0xB8, 0xE4, 0xFD)},
        {6, 23, qRgb(0x89, 0xB8, 0xE4)}, {7, 12, qRgb(0x9B, 0xC4, 0xEA)},
        {9, 12, qRgb(0x9B, 0xC4, 0xEA)}, {8, 1, qRgb(0x3C, 0xA6, 0x1A)},
        {8, 2, qRgb(0x73, 0xD0, 0x56)},  {8, 3, qRgb(0xBC, 0xE0, 0xF6)},
        {8, 23, qRgb(0xF8, 0xFB, 0xFF)},
    };
    for (const auto& p : probes)
        EXPECT_EQ(skin->image.pixel(p.x, p.y) | 0xFF000000u, p.colour) << p.x << "," << p.y;
}

TEST(SkinTest, MissingPictureGivesNoSurface) {
    EXPECT_EQ(tabskin::LoadSkin(QStringLiteral(":/no-such-skin.bmp")), nullptr);
    // Drawing with no skin fills the control and leaves it at that.
    auto hDC = MDC::NewSurface(20, 40);
    tabskin::DrawBackGround(hDC.get(), 20, 40, nullptr, 34);
    EXPECT_EQ(hDC->image.pixel(5, 5) | 0xFF000000u, MDC::ToPixel(tabskin::kControlBack));
    tabskin::DrawTab(hDC.get(), 0, 0, 0, 0, 20, 34, 0, QStringLiteral("x"), nullptr);
}

} // namespace
