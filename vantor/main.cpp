#include "datafolder.h"
#include "deferredicons.h"
#include "fonts.h"
#include "holidays.h"
#include "imagefile.h"
#include "instanceguard.h"
#include "mainfrm.h"
#include "platformchoice.h"
#include "qtchinese.h"
#include "shell.h"
#ifdef VANTOR_LAZY_LIBRARIES
#include "missingnotice.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QWindow>

#include <cstdio>

#include <unistd.h>

namespace {

// With VANTOR_QUIT_AFTER_SHOW set, the program says "mapped" on standard output when the main
// window is first on screen, and ends as soon as it has been painted once; the start-up
// benchmark measures exactly that far. Set to "memo", it ends only once the first look at the
// memo book after that paint (today's memos and the calendar's marks) has finished, so that the
// benchmark also sees what the memo book's encryption costs.
class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(bool atPaint) : atPaint_(atPaint) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !mapped_ && watched->isWindowType() &&
            watched->objectName() == QLatin1String("mainfrmWindow") &&
            static_cast<QWindow*>(watched)->isExposed()) {
            mapped_ = true;
            std::fputs("mapped\n", stdout);
            std::fflush(stdout);
        }
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("mainfrm") &&
            !painted_) {
            painted_ = true;
            // The event loop ends once this paint, the children's and the showing of the whole
            // are done, and before anything the window does after its first paint.
            if (atPaint_)
                QCoreApplication::exit(0);
        }
        return false;
    }
    bool painted() const { return painted_; }

private:
    bool atPaint_;
    bool mapped_ = false;
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    // The browser engine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The floating strip needs X11; in a Wayland session Vantor runs on XWayland.
    vantor::PreferX11InWaylandSession(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOR_VERSION));
    QApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(vantor::ReadImageAs(QStringLiteral(":/vantor.png"), "png"))));
    vantor::DeferStandardIcons();
    vantor::UseChineseFonts();
    qtchinese::Install(app); // Qt's own buttons and dialogs in Chinese

    // A second start hands over to the running program and ends.
    instanceguard::InstanceGuard instance(QStringLiteral("Vantor"));
    if (!instance.Claim()) {
        if (!instance.AskRunningToShow())
            std::fprintf(stderr, "Vantor: already running, but it did not answer\n");
        return 0;
    }

#ifdef VANTOR_LAZY_LIBRARIES
    // SQLCipher and libical come with their first call; one that is missing costs only what
    // needs it, and the user is told once.
    vantor::lazylink::TellMissingLibraries();
#endif

    // The user's holiday files live beside Setting.ini, in the portable folder or the user's own.
    vantor::holidays::SetHolidayFolderSource([] { return vantor::SettingsFolder(); });

    const bool quitAfterMemoRead =
        qEnvironmentVariable("VANTOR_QUIT_AFTER_SHOW") == QLatin1String("memo");
    QuitAfterFirstPaint quitAfterShow(!quitAfterMemoRead);
    if (qEnvironmentVariableIsSet("VANTOR_QUIT_AFTER_SHOW"))
        app.installEventFilter(&quitAfterShow);

    vantor::Shell shell;
    // exit(), not quit(): quitting would first close the windows, and a closing main window
    // leaves the strip behind. The exit button ends everything at once.
    QObject::connect(&shell, &vantor::Shell::endRequested, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&instance, &instanceguard::InstanceGuard::showRequested, &shell,
                     &vantor::Shell::BringForward);
    vantor::mainfrm* window = shell.ShowMain();
    if (quitAfterMemoRead) {
        // Connected after the shell's own handler, which reads the memo book for the marks.
        QObject::connect(window, &vantor::mainfrm::firstPainted, &app,
                         [] { QCoreApplication::exit(0); });
    }
    shell.StartReminders();
    const int status = app.exec();
    if (quitAfterShow.painted()) {
        // Told on standard output, so the benchmark knows the window was really drawn.
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
    }
    return status;
}
