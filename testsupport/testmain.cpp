#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    // Listing the cases (ctest's discovery) needs no screen; running them does.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // Tells the programs' platform code that it runs under test: nothing may reach the real
    // system bus, clock or power state.
    setenv("VANTOR_TEST", "1", 1);
    // The test programs have a folder of their own; the plugins they load are the build's.
    setenv("VANTOR_PLUGIN_DIR_FOR_TESTS", VANTOR_BUILD_BIN_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
