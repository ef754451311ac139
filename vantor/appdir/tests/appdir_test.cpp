#include "appdir.h"

#include <gtest/gtest.h>

namespace {

struct AppDirCase {
    const char* folder;
    char separator;
    const char* expected;
};

class AppDirRule : public testing::TestWithParam<AppDirCase> {};

TEST_P(AppDirRule, EndsInExactlyOneSeparator) {
    const AppDirCase& c = GetParam();
    EXPECT_EQ(vantor::AppDirFromFolder(QString::fromUtf8(c.folder), QChar(c.separator)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, AppDirRule,
    testing::Values(AppDirCase{"/opt/vantor", '/', "/opt/vantor/"}, AppDirCase{"/", '/', "/"},
                    AppDirCase{"C:\\Program Files\\Vantor", '\\', "C:\\Program Files\\Vantor\\"},
                    AppDirCase{"D:\\", '\\', "D:\\"},
                    AppDirCase{"/home/李雷/日历", '/', "/home/李雷/日历/"}));

TEST(AppDir, IsTheExecutablesFolder) {
    vantor::InitAppDir();
    EXPECT_TRUE(vantor::AppDir().endsWith(u'/'));
    EXPECT_FALSE(vantor::AppDir().endsWith(QStringLiteral("//")));
    EXPECT_TRUE(vantor::AppDir().endsWith(QStringLiteral("/tests/")));
}

} // namespace
