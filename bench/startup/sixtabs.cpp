// A window with six empty tabs that quits once it has been painted: what any Qt Widgets program
// of Vantor's shape pays at start-up.
#include <QApplication>
#include <QTabWidget>
#include <QWindow>

#include <cstdio>

namespace {
class Window : public QTabWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QTabWidget::paintEvent(event);
        if (!painted_) {
            painted_ = true;
            // The event loop ends once the whole window (the pages too) has been painted and
            // shown; main says so.
            QCoreApplication::exit(0);
        }
    }

    bool event(QEvent* event) override {
        // The window's first time on screen.
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            windowHandle()->installEventFilter(this);
        }
        return QTabWidget::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() &&
            !mapped_) {
            mapped_ = true;
            std::fputs("mapped\n", stdout);
            std::fflush(stdout);
        }
        return QTabWidget::eventFilter(watched, event);
    }

public:
    bool painted() const { return painted_; }

private:
    bool shown_ = false;
    bool mapped_ = false;
    bool painted_ = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    for (const char* caption :
         {"日历查询", "天气查询", "火车查询", "备忘录", "网址导航", "杀毒软件"})
        window.addTab(new QWidget, QString::fromUtf8(caption));
    window.resize(537, 356);
    window.show();
    const int status = app.exec();
    if (window.painted()) {
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
    }
    return status;
}
