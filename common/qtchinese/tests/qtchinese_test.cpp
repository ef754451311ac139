#include "qtchinese.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QString Caption(QMessageBox& box, QMessageBox::StandardButton which) {
    QAbstractButton* button = box.button(which);
    return button ? button->text() : QStringLiteral("<none>");
}

// Standard buttons of Qt's own boxes used to read "OK", "Cancel", "&Yes", "&No".
TEST(QtChinese, StandardButtonsReadChinese) {
    ASSERT_TRUE(qtchinese::Install(*qApp))
        << "Qt's Chinese translations are not installed (Debian: qt6-translations-l10n)";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes |
                           QMessageBox::No);
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QMessageBox::Ok, "确定"},
        {QMessageBox::Cancel, "取消"},
        {QMessageBox::Yes, "是(&Y)"},
        {QMessageBox::No, "否(&N)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Caption(box, c.button), QString::fromUtf8(c.text)) << c.text;

    // The embedded browser's context menu.
    EXPECT_EQ(QCoreApplication::translate("RenderViewContextMenuQt", "Back"),
              QStringLiteral("后退"));
}

} // namespace
