#include "program.h"
#include "qtchinese.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qtchinese::Install(app); // Qt's own buttons and dialogs in Chinese
    return torvel::RunProgram(app);
}
