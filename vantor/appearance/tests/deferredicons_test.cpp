// The style's standard icons made when first drawn: nothing is read (and no image plugin
// loaded) when one is asked for, and what is drawn is what the style itself draws.
#include "deferredicons.h"
#include "imagefile.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <memory>

namespace {

bool ImagePluginMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("imageformats/");
}

TEST(DeferredIcons, NothingReadUntilDrawnThenAsTheStyleDrawsThem) {
    ASSERT_FALSE(ImagePluginMapped()) << "an image plugin was loaded before the test";
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    vantor::DeferStandardIcons();

    const QStyle::StandardPixmap kinds[] = {QStyle::SP_ToolBarHorizontalExtensionButton,
                                            QStyle::SP_MessageBoxCritical,
                                            QStyle::SP_DialogOkButton};
    QList<QIcon> icons;
    for (QStyle::StandardPixmap kind : kinds)
        icons << QApplication::style()->standardIcon(kind);
    EXPECT_FALSE(ImagePluginMapped());
    for (int i = 0; i < icons.size(); ++i) {
        EXPECT_FALSE(icons[i].isNull()) << kinds[i];
        EXPECT_EQ(icons[i].pixmap(32).toImage(), plain->standardIcon(kinds[i]).pixmap(32).toImage())
            << kinds[i];
    }
}

// Read by the format named, an image comes whole, without asking the image plugins; a file that
// is not of that format gives a null image.
TEST(ImageFile, ReadAsTheFormatNamed) {
    const QImage icon = vantor::ReadImageAs(QStringLiteral(":/qt-project.org/styles/commonstyle/"
                                                           "images/standardbutton-ok-16.png"),
                                            "png");
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_TRUE(vantor::ReadImageAs(QStringLiteral(":/qt-project.org/styles/commonstyle/images/"
                                                   "standardbutton-ok-16.png"),
                                    "bmp")
                    .isNull());
}

} // namespace
