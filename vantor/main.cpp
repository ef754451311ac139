#include "fonts.h"
#include "shell.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>

#include <cstdio>
#include <unistd.h>

namespace {

// With VANTOR_QUIT_AFTER_SHOW set, the program ends as soon as the main window has been painted
// once; the start-up benchmark measures exactly that far.
class QuitAfterFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("mainfrm") &&
            !painted_) {
            painted_ = true;
            // Told on standard output, so the benchmark knows the window was really drawn.
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            // At once: what the window does after its first paint is not part of the measure.
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    // The browser engine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOR_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vantor.png")));
    vantor::UseChineseFonts();

    QuitAfterFirstPaint quitAfterShow;
    if (qEnvironmentVariableIsSet("VANTOR_QUIT_AFTER_SHOW"))
        app.installEventFilter(&quitAfterShow);

    vantor::Shell shell;
    // exit(), not quit(): quitting would first close the windows, and a closing main window
    // leaves the strip behind. The exit button ends everything at once.
    QObject::connect(&shell, &vantor::Shell::endRequested, &app, [] { QCoreApplication::exit(0); });
    shell.ShowMain();
    return app.exec();
}
